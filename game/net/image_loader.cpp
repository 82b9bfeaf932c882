/*
 * Serves pictures and videos by URL from memory, and otherwise starts a background fetch whose
 * result arrives later as an event. A fetch begins on the main thread, hands file and decoding
 * work to one worker thread, and comes back through the main queue, where Finish stores the
 * resource and raises the event. A cached file that cannot be used falls through to a download.
 * The loader's own state is touched only on the main thread, so it has no lock; the jobs hold
 * copies of what they need and a weak handle that tells them whether the loader still exists. Init
 * must have run before any fetch, and GetImageOrLoad sees to that.
 */
#include "game/net/image_loader.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "engine/core/clock.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/net/sha1.hpp"
#include "game/save/pref_keys.hpp"
#include "game/save/user_prefs.hpp"

namespace wumble {
namespace {

namespace fs = std::filesystem;

// Built on first use and shared by all callers. The worker thread reads it too (the file size
// limit) and nothing locks it, so it must not be changed while a fetch is running.
ImageLoaderSettings& SettingsSlot() {
    static ImageLoaderSettings settings;
    return settings;
}

bool EndsWith(std::string_view text, std::string_view end) {
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending. The match is case-sensitive: ".PNG" does not end with ".png".
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Only `text` is folded to lower case, so `start` must be given in lower case or it can never
// match. The fold is ASCII only: 'H' is 72, and 72 + 32 is 104, 'h'.
bool StartsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) {
        return false;
    }
    for (std::size_t i = 0; i < start.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (c != start[i]) {
            return false;
        }
    }
    return true;
}

bool IsWebUrl(std::string_view url) {
    return StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "http://");
}

// The cache list is one comma-joined text without escapes: such URLs would read back as others.
bool IsListable(std::string_view url) {
    return url.find(',') == std::string_view::npos && url.find('"') == std::string_view::npos;
}

// The engine clock's now as a file time, so that "last written" and the seven-day expiry are
// both on the game's clock (which tests and the console move).
fs::file_time_type FileTimeAt(std::int64_t utcMilliseconds) {
    const auto system =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(utcMilliseconds));
    // The file clock may count from another epoch than the system clock, so the value is converted
    // rather than its tick count reused.
    return fs::file_time_type::clock::from_sys(system);
}

std::int64_t UtcSecondsOf(fs::file_time_type time) {
    const auto system = fs::file_time_type::clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

// Writes `bytes` as the cache file unless one is there, stamped with `writtenAtMs`. Anything
// but a regular file in its place (a folder, a link) is left alone and not taken as the file.
bool WriteCacheFile(const fs::path& path, std::string_view bytes, std::int64_t writtenAtMs,
                    std::string& error) {
    std::error_code ec;
    // symlink_status looks at the link itself, where status would follow it and report the target.
    // A lookup that fails for another reason than absence yields neither type tested below and is
    // refused as well.
    const fs::file_type kind = fs::symlink_status(path, ec).type();
    if (kind == fs::file_type::regular) {
        // The file already there counts as success, and both its bytes and its time stay as they
        // were.
        return true;
    }
    if (kind != fs::file_type::not_found) {
        error = path.string() + " is not a file";
        return false;
    }
    const auto written = engine::paths::WritePrivateFileAtomic(path, bytes);
    if (!written) {
        error = written.error;
        return false;
    }
    // A failed stamp does not fail the save: `ec` is not looked at, and the file keeps the time it
    // got when it was written.
    fs::last_write_time(path, FileTimeAt(writtenAtMs), ec);
    return true;
}

// Handles still pictures. The cache file holds the decoded bitmap encoded again as PNG, so a
// ".jpg" URL also ends up as PNG data on disk; decoding goes by the bytes alone and takes no name
// or type.
class PictureRequest final : public IRequest {
  public:
    bool Hit(std::string_view url) const override {
        return EndsWith(url, ".png") || EndsWith(url, ".jpg");
    }
    std::string_view FileSuffix() const override { return ""; }

    std::shared_ptr<LoaderResource> GetResourceFromLocal(const fs::path& cachePath,
                                                         std::string& error) const override {
        const auto read =
            engine::paths::ReadRegularFile(cachePath, ImageLoader::Settings().maxFileBytes);
        if (read.status != engine::paths::FileRead::Status::Read) {
            // ReadCached compares the text with exactly "missing" to tell an absent file from a
            // damaged one, so the word must stay the same in both places.
            error =
                read.status == engine::paths::FileRead::Status::Missing ? "missing" : read.error;
            return nullptr;
        }
        return Decode(read.text, error);
    }

    std::shared_ptr<LoaderResource> ResourceFromRemote(std::string body, const std::string&,
                                                       std::string& error) const override {
        return Decode(body, error);
    }

    bool SaveResoureToLocal(const fs::path& cachePath, LoaderResource& resource,
                            std::int64_t writtenAtMs, std::string& error) const override {
        // The cast is unchecked. It holds because the loader saves a resource through the same
        // kind that has just made it.
        const auto& picture = static_cast<TextureResource&>(resource);
        const std::vector<std::uint8_t> png = engine::EncodePng(*picture.texture);
        if (png.empty()) {
            error = "the picture could not be encoded";
            return false;
        }
        return WriteCacheFile(
            cachePath, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
            writtenAtMs, error);
    }

  private:
    static std::shared_ptr<LoaderResource> Decode(const std::string& bytes, std::string& error) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const auto size = engine::EncodedImageSize(data, bytes.size());
        // One side over the limit is enough: 4096 x 4096 passes, 4097 x 10 is refused. When no
        // size can be read from the bytes, the decoder below decides.
        if (size && (size->width > ImageLoader::kMaxPictureSide ||
                     size->height > ImageLoader::kMaxPictureSide)) {
            error = fmt::format("a picture of {} x {}, larger than {} on a side", size->width,
                                size->height, ImageLoader::kMaxPictureSide);
            return nullptr;
        }
        auto bitmap = engine::DecodeImage(data, bytes.size());
        if (!bitmap || bitmap->empty()) {
            error = fmt::format("{} bytes that are not a picture", bytes.size());
            return nullptr;
        }
        auto resource = std::make_shared<TextureResource>();
        resource->texture = std::make_shared<const engine::Bitmap>(std::move(*bitmap));
        return resource;
    }
};

// Handles videos without decoding them. A cached video is handed out as a path after a check of
// the file, so its bytes are not loaded into memory.
class VideoRequest final : public IRequest {
  public:
    bool Hit(std::string_view url) const override { return EndsWith(url, ".mp4"); }
    std::string_view FileSuffix() const override { return ".mp4"; }

    std::shared_ptr<LoaderResource> GetResourceFromLocal(const fs::path& cachePath,
                                                         std::string& error) const override {
        const auto check =
            engine::paths::CheckRegularFile(cachePath, ImageLoader::Settings().maxFileBytes);
        if (!check.exists || check.error) {
            // A file that is absent without any other error gives "missing", the word ReadCached
            // passes over without logging.
            error = check.error.value_or("missing");
            return nullptr;
        }
        auto video = std::make_shared<VideoResource>();
        video->isLocal = true;
        video->LocalUrl = cachePath.string();
        return video;
    }

    std::shared_ptr<LoaderResource> ResourceFromRemote(std::string body, const std::string& url,
                                                       std::string& error) const override {
        if (body.empty()) {
            error = "an empty video";
            return nullptr;
        }
        auto video = std::make_shared<VideoResource>();
        video->RemoteUrl = url;
        video->VideoData.assign(body.begin(), body.end());
        return video;
    }

    bool SaveResoureToLocal(const fs::path& cachePath, LoaderResource& resource,
                            std::int64_t writtenAtMs, std::string& error) const override {
        auto& video = static_cast<VideoResource&>(resource);
        const std::string_view bytes(reinterpret_cast<const char*>(video.VideoData.data()),
                                     video.VideoData.size());
        if (!WriteCacheFile(cachePath, bytes, writtenAtMs, error)) {
            return false;
        }
        // Once the file exists the bytes are given up; clear alone would keep the capacity. If the
        // write failed, the bytes stay and VideoUrl goes on answering the remote URL. This happens
        // on the worker before the resource is handed to the main thread, so no reader sees it
        // half changed.
        video.VideoData.clear();
        video.VideoData.shrink_to_fit();
        video.LocalUrl = cachePath.string();
        video.isLocal = true;
        return true;
    }
};

}  // namespace

// One background thread for the file and picture work, in the order it was handed over.
class ImageLoader::Worker {
  public:
    Worker() : thread_([this] { Loop(); }) {}
    // Jobs still waiting are discarded, while one already running is finished first, because join
    // waits for it. The destructor can therefore block for as long as one decode and file write.
    ~Worker() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            jobs_.clear();
        }
        wake_.notify_all();
        thread_.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Post(std::function<void()> job) {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

  private:
    void Loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Tested before the queue, so a stop wins over waiting jobs.
            if (stopping_) {
                return;
            }
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            // The job runs unlocked, so Post does not block the main thread during a long decode.
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    // Declared last on purpose: members are built in this order, and Loop uses the mutex, the
    // condition, the queue and the flag as soon as the thread starts.
    std::thread thread_;
};

// The shared pointer owns only a small cell holding `this`, not the loader. Jobs keep weak copies,
// and a failed lock tells them the loader has ended.
ImageLoader::ImageLoader() : self_(std::make_shared<ImageLoader*>(this)) {}

ImageLoader::~ImageLoader() {
    OnDestroy();
}

// May run twice, since the destructor calls it again; each step accepts members that are already
// empty.
void ImageLoader::OnDestroy() {
    // The transport first: its callbacks are dropped, then the worker's hand-offs find no loader.
    self_.reset();
    if (client_) {
        client_->Shutdown();
    }
    worker_.reset();
    client_.reset();
}

// Init copies the transport settings once, so later changes to them have no effect on that loader.
// The hosts, folder, timeout and size limit are read again at each use.
void ImageLoader::Configure(ImageLoaderSettings settings) {
    SettingsSlot() = std::move(settings);
}

const ImageLoaderSettings& ImageLoader::Settings() {
    return SettingsSlot();
}

// Replaces the first occurrence only, wherever in the text it stands. With old host "old", new
// host "new" and folder "pics", "old/x.png" becomes "new/pics/x.png". The result is the key for
// memory, the cache list and running fetches, so URLs that differ only before the rewrite share
// one entry.
std::string ImageLoader::RewriteUrl(std::string_view url) {
    const ImageLoaderSettings& settings = Settings();
    std::string text(url);
    if (settings.oldContentHost.empty()) {
        return text;
    }
    const auto at = text.find(settings.oldContentHost);
    if (at == std::string::npos) {
        return text;
    }
    std::string replacement = settings.contentHost;
    if (!settings.contentFolder.empty()) {
        replacement += "/" + settings.contentFolder;
    }
    text.replace(at, settings.oldContentHost.size(), replacement);
    return text;
}

// The name follows from the URL and suffix alone, so the stored list needs to hold only URLs and
// the path is worked out again when required.
fs::path ImageLoader::CachePath(std::string_view url, std::string_view suffix) {
    return Settings().cacheFolder / (Sha1Hex(url) + std::string(suffix));
}

void ImageLoader::Init() {
    hasInit_ = true;
    // The kinds are registered before the stored list is walked, because KindOf must already find
    // them there.
    requests_.push_back(std::make_unique<PictureRequest>());
    requests_.push_back(std::make_unique<VideoRequest>());
    const ImageLoaderSettings& settings = Settings();
    if (settings.cacheFolder.empty()) {
        engine::log::Error("ImageLoader: no cache folder is set; downloads stay in memory");
    } else if (const auto made = engine::paths::EnsurePrivateDir(settings.cacheFolder); !made) {
        engine::log::Error("ImageLoader: cannot use the cache folder " +
                           settings.cacheFolder.string() + ": " + made.error);
    }
    const std::int64_t now = engine::Clock::Instance().NowUtcSeconds();
    std::vector<std::string> kept;
    bool dropped = false;
    for (std::string& url : UserPrefs::GetCollectionAsList(prefkeys::LOCAL_IMAGE_CACHE)) {
        const IRequest* kind = KindOf(url);
        // Without a kind there is no suffix and so no path. Such entries leave the list, but no
        // file is touched for them.
        if (kind == nullptr || !IsListable(url) || settings.cacheFolder.empty()) {
            dropped = true;
            continue;
        }
        const fs::path path = CachePath(url, kind->FileSuffix());
        std::error_code ec;
        const auto written = fs::last_write_time(path, ec);
        if (ec) {
            // The file is gone: dropped without a word, the next load downloads it again.
            dropped = true;
            continue;
        }
        // The limit is 168 * 3600 = 604800 seconds: a file aged 604799 is kept, one aged 604800 is
        // removed. Age is examined only here, so a file that passes the limit while the loader
        // runs stays in use until the next Init.
        if (now - UtcSecondsOf(written) >= kFileLifetimeSeconds) {
            fs::remove(path, ec);
            dropped = true;
            continue;
        }
        kept.push_back(std::move(url));
    }
    localCache_ = std::move(kept);
    // The preferences are written only if an entry was dropped.
    if (dropped) {
        StoreCacheList();
    }
    engine::HttpSettings http = settings.http;
    http.workers = std::max<std::size_t>(1, http.workers);
    client_ = std::make_unique<engine::HttpClient>(std::move(http));
    worker_ = std::make_unique<Worker>();
}

// The first kind that accepts the URL wins. The pointer stays good for the loader's life, as the
// kinds are added in Init and never removed; the background jobs rely on this when they capture
// `kind` by reference.
const IRequest* ImageLoader::KindOf(std::string_view url) const {
    for (const auto& kind : requests_) {
        if (kind->Hit(url)) {
            return kind.get();
        }
    }
    return nullptr;
}

// The returned pointer is owned by the memory cache and is good only while the entry or another
// owner lives. A later Finish may evict it, so callers should not hold it across frames.
const LoaderResource* ImageLoader::GetImageOrLoad(std::string_view rawUrl) {
    if (!hasInit_) {
        Init();
    }
    const std::string url = RewriteUrl(rawUrl);
    if (const auto* held = memory_.Get(url)) {
        return held->get();
    }
    const IRequest* kind = KindOf(url);
    if (kind == nullptr) {
        engine::log::Error(fmt::format("ImageLoader: Could not find requester for {}", url));
        return nullptr;
    }
    if (!IsWebUrl(url)) {
        engine::log::Error(fmt::format("ImageLoader: only http and https are fetched: {}", url));
        return nullptr;
    }
    // A second caller gets nothing here and is served by the event of the fetch already running.
    if (requesting_.contains(url)) {
        return nullptr;
    }
    // Marked before the work starts. The mark is cleared by Finish or by a failed download;
    // falling back from the cache to a download leaves it set, so no second fetch can slip in
    // between.
    requesting_.insert(url);
    if (std::find(localCache_.begin(), localCache_.end(), url) != localCache_.end()) {
        ReadCached(url, *kind);
    } else {
        Download(url, *kind);
    }
    return nullptr;
}

void ImageLoader::ReadCached(const std::string& url, const IRequest& kind) {
    const fs::path path = CachePath(url, kind.FileSuffix());
    std::weak_ptr<ImageLoader*> self = self_;
    // The job works on its copies and does not touch the loader. Everything that changes loader
    // state waits for the main-queue step below.
    worker_->Post([self, url, path, &kind] {
        std::string error;
        std::shared_ptr<const LoaderResource> resource = kind.GetResourceFromLocal(path, error);
        engine::MainQueue::Instance().Post([self, url, path, &kind, resource, error] {
            const auto loader = self.lock();
            if (!loader) {
                return;
            }
            ImageLoader& owner = **loader;
            if (resource) {
                owner.Finish(url, resource, true);
                return;
            }
            if (error != "missing") {
                engine::log::Error(
                    fmt::format("cannot read preloaded image {}, exception: {}", url, error));
                // The unreadable file goes, so the download below writes a good one.
                std::error_code ec;
                fs::remove(path, ec);
            }
            // The entry goes before the download starts, so a download that then fails does not
            // leave the list naming a file that is gone. A successful save adds it again through
            // Finish.
            owner.ForgetCached(url);
            owner.Download(url, kind);
        });
    });
}

void ImageLoader::Download(const std::string& url, const IRequest& kind) {
    ++downloads_;
    engine::HttpRequest request;
    request.url = url;
    request.timeout = Settings().downloadTimeout;
    // An empty path tells the worker step not to save at all.
    const fs::path path =
        Settings().cacheFolder.empty() ? fs::path() : CachePath(url, kind.FileSuffix());
    const bool listable = IsListable(url);
    // Taken here on the main thread, so the file's lifetime counts from the start of the download,
    // not from the write.
    const std::int64_t writtenAtMs = engine::Clock::Instance().NowUtcMilliseconds();
    std::weak_ptr<ImageLoader*> self = self_;
    client_->Get(std::move(request), [self, url, path, listable, writtenAtMs,
                                      &kind](engine::HttpResult result) {
        const auto loader = self.lock();
        if (!loader) {
            return;
        }
        ImageLoader& owner = **loader;
        if (!result.Succeeded()) {
            // A transport failure brings its own text; otherwise the server answered and its
            // status is reported, such as "HTTP status 404".
            const std::string why =
                !result.curlOk ? result.error : "HTTP status " + std::to_string(result.status);
            engine::log::Error(fmt::format("ImageLoader: download of {} failed: {}", url, why));
            // No event is raised for a failure. Clearing the mark lets the next GetImageOrLoad for
            // this URL try again.
            owner.requesting_.erase(url);
            return;
        }
        // The body is moved into the job to avoid copying it, and moving it out again below is why
        // the lambda is mutable.
        owner.worker_->Post([self, url, path, listable, writtenAtMs, &kind,
                             body = std::move(result.body)]() mutable {
            std::string error;
            std::shared_ptr<LoaderResource> resource =
                kind.ResourceFromRemote(std::move(body), url, error);
            bool saved = false;
            std::string saveError;
            // When saving is not attempted, `saved` stays false and `saveError` empty, so the
            // resource is kept in memory without a warning.
            if (resource && listable && !path.empty()) {
                saved = kind.SaveResoureToLocal(path, *resource, writtenAtMs, saveError);
            }
            engine::MainQueue::Instance().Post(
                [self, url, resource = std::shared_ptr<const LoaderResource>(std::move(resource)),
                 error, saved, saveError] {
                    // Locked anew, because the loader may have ended while the worker was busy.
                    const auto alive = self.lock();
                    if (!alive) {
                        return;
                    }
                    ImageLoader& loaderNow = **alive;
                    if (!resource) {
                        engine::log::Error(fmt::format(
                            "ImageLoader: the download of {} gave no picture: {}", url, error));
                        loaderNow.requesting_.erase(url);
                        return;
                    }
                    if (!saveError.empty()) {
                        engine::log::Warn(fmt::format("ImageLoader: {} is kept in memory only: {}",
                                                      url, saveError));
                    }
                    loaderNow.Finish(url, resource, saved);
                });
        });
    });
}

// Takes a resource that is not null. It is stored before the event is raised, so a listener that
// calls GetImageOrLoad in its handler finds it. The parameter also keeps it alive through the
// dispatch, even if a listener's actions evict it.
void ImageLoader::Finish(const std::string& url, std::shared_ptr<const LoaderResource> resource,
                         bool cached) {
    memory_.Add(url, resource);
    ImageLoadedArgs args;
    args.url = url;
    // One of the two casts matches and the other gives null, which is how a listener tells a
    // picture from a video. Both are plain pointers, and `args` itself lives only until the
    // dispatch returns.
    args.resource = dynamic_cast<const TextureResource*>(resource.get());
    args.video = dynamic_cast<const VideoResource*>(resource.get());
    EventManager::Instance().DispatchEvent(EventDefine::ImageLoaded, this, &args);
    if (cached) {
        RememberCached(url);
    }
    requesting_.erase(url);
}

void ImageLoader::RememberCached(const std::string& url) {
    // The usual way out after a cached file was read: the URL is listed already, so there is no
    // duplicate and no write to the preferences.
    if (std::find(localCache_.begin(), localCache_.end(), url) != localCache_.end()) {
        return;
    }
    localCache_.push_back(url);
    StoreCacheList();
}

void ImageLoader::ForgetCached(const std::string& url) {
    const auto it = std::find(localCache_.begin(), localCache_.end(), url);
    if (it != localCache_.end()) {
        localCache_.erase(it);
        StoreCacheList();
    }
}

// Replaces the whole stored list, so it must follow each change to `localCache_` for the next Init
// to see it.
void ImageLoader::StoreCacheList() {
    UserPrefs::SetCollection(prefkeys::LOCAL_IMAGE_CACHE, localCache_);
}

}  // namespace wumble
