#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/http/http_client.hpp"
#include "engine/render/bitmap.hpp"
#include "game/core/mono_singleton.hpp"
#include "game/net/lru_cache.hpp"

namespace wumble {

// What the loader hands out: a picture or a short video.
struct LoaderResource {
    virtual ~LoaderResource() = default;
};

// A downloaded picture, decoded (premultiplied RGBA) off the main thread.
struct TextureResource final : LoaderResource {
    std::shared_ptr<const engine::Bitmap> texture;
};

// A downloaded video: its bytes until they are written to the cache, then the file.
struct VideoResource final : LoaderResource {
    std::string LocalUrl;
    std::string RemoteUrl;
    std::vector<std::uint8_t> VideoData;
    bool isLocal = false;
    [[nodiscard]] const std::string& VideoUrl() const { return isLocal ? LocalUrl : RemoteUrl; }
};

// One download kind. Every member but Hit runs on the loader's worker thread.
class IRequest {
  public:
    virtual ~IRequest() = default;
    [[nodiscard]] virtual bool Hit(std::string_view url) const = 0;
    // Added to the SHA-1 file name of the cached file ("" or ".mp4").
    [[nodiscard]] virtual std::string_view FileSuffix() const = 0;
    // The resource of a cached file; nothing, with `error` set, when it cannot be read or used.
    [[nodiscard]] virtual std::shared_ptr<LoaderResource> GetResourceFromLocal(
        const std::filesystem::path& cachePath, std::string& error) const = 0;
    // The resource of a downloaded body; nothing, with `error` set, when it is not one.
    [[nodiscard]] virtual std::shared_ptr<LoaderResource> ResourceFromRemote(
        std::string body, const std::string& url, std::string& error) const = 0;
    // Writes the resource to `cachePath` when no file is there, stamped as written at
    // `writtenAtMs` (UTC milliseconds of the game's clock); false, with `error` set, when it could
    // not be written.
    virtual bool SaveResoureToLocal(const std::filesystem::path& cachePath,
                                    LoaderResource& resource, std::int64_t writtenAtMs,
                                    std::string& error) const = 0;
};

// Where the loader keeps files and how it downloads. Set once by the net folder's entry point
// before the loader is first used (ImageLoader::Configure).
struct ImageLoaderSettings {
    // The folder of the cached files (made 0700 on first use).
    std::filesystem::path cacheFolder;
    // A URL holding `oldContentHost` has it replaced by `contentHost` + "/" + `contentFolder`
    // (the folder left out when empty). Empty `oldContentHost`: no rewrite.
    std::string oldContentHost;
    std::string contentHost;
    std::string contentFolder;
    // The transport of the downloads (its own workers, so pictures never wait behind the game's
    // requests); the CA file and loopback rule are the game server's.
    engine::HttpSettings http;
    // A download that takes longer is a failure.
    std::chrono::milliseconds downloadTimeout{30000};
    // Larger cached files are not read (and are replaced by a new download).
    std::size_t maxFileBytes = 16u << 20;
};

// Downloads pictures and short videos by URL, keeps the 20 most recently used in memory and the
// files in the cache folder for seven days after they were written, and raises "ImageLoaded"
// with each finished download. Main thread only; the downloads, the reading of cached files, the
// decoding and the writing run on workers, and the main thread only takes finished resources.
//
// GetImageOrLoad answers what memory holds at once; anything else (a cached file, a download) is
// fetched in the background and announced by "ImageLoaded", so a caller listens for the event
// (ImageHook does). One fetch per URL runs at a time. A URL that holds "," or a double quote is
// kept in memory only, never in "LOCAL_IMAGE_CACHE"; only http and https URLs are fetched.
class ImageLoader : public MonoSingleton<ImageLoader> {
  public:
    static constexpr std::size_t kMemoryEntries = 20;
    static constexpr std::int64_t kFileLifetimeSeconds = 168 * 3600;
    // Pictures declaring a larger side are refused before they are decoded: a few bytes must not
    // make the worker allocate gigabytes.
    static constexpr int kMaxPictureSide = 4096;

    ImageLoader();
    ~ImageLoader() override;

    static void Configure(ImageLoaderSettings settings);
    [[nodiscard]] static const ImageLoaderSettings& Settings();

    // The resource held in memory for `url` (made most recently used), else none; a URL not held
    // starts its fetch unless one runs.
    const LoaderResource* GetImageOrLoad(std::string_view url);
    void Preload(std::string_view url) { (void)GetImageOrLoad(url); }

    // The URL after the content-host rewrite.
    [[nodiscard]] static std::string RewriteUrl(std::string_view url);
    // The cache file of `url` (rewritten) for a kind's suffix.
    [[nodiscard]] static std::filesystem::path CachePath(std::string_view url,
                                                         std::string_view suffix);

    [[nodiscard]] bool HasInit() const { return hasInit_; }
    [[nodiscard]] const std::unordered_set<std::string>& RequestingList() const {
        return requesting_;
    }
    [[nodiscard]] const std::vector<std::string>& LocalCacheList() const { return localCache_; }
    [[nodiscard]] LRUCache<std::shared_ptr<const LoaderResource>>& MemoryCache() { return memory_; }
    // Downloads started in this loader's life (a diagnostics figure for tests and benchmarks).
    [[nodiscard]] std::size_t DownloadsStarted() const { return downloads_; }

    void OnDestroy() override;

  private:
    class Worker;

    void Init();
    [[nodiscard]] const IRequest* KindOf(std::string_view url) const;
    void ReadCached(const std::string& url, const IRequest& kind);
    void Download(const std::string& url, const IRequest& kind);
    void Finish(const std::string& url, std::shared_ptr<const LoaderResource> resource,
                bool cached);
    void RememberCached(const std::string& url);
    void ForgetCached(const std::string& url);
    void StoreCacheList();

    bool hasInit_ = false;
    std::vector<std::unique_ptr<IRequest>> requests_;
    std::unordered_set<std::string> requesting_;
    std::vector<std::string> localCache_;
    LRUCache<std::shared_ptr<const LoaderResource>> memory_{kMemoryEntries};
    std::size_t downloads_ = 0;
    std::unique_ptr<engine::HttpClient> client_;
    std::unique_ptr<Worker> worker_;
    // Shared with the workers' hand-offs: reset when the loader ends, so none reaches it after.
    std::shared_ptr<ImageLoader*> self_;
};

}  // namespace wumble
