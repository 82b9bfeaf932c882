/*
 * Creates an EC key and a certificate signed with it through OpenSSL, and stores both as PEM files
 * unless a pair is already present. EnsureSelfSignedCertificate decides from the files it finds;
 * MakeCertificate then fills in, signs and serializes the certificate entirely in memory, so
 * nothing reaches the disk until both texts are complete. OpenSSL objects sit in unique_ptr
 * wrappers, which lets the early returns release them. The order inside MakeCertificate matters:
 * public key before extensions, signature last.
 */
#include "server/core/certificate.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <array>
#include <memory>
#include <system_error>
#include <utility>

#include "engine/paths/paths.hpp"

namespace server {
namespace {

// The free function is a template argument, so the deleter holds no state and a new OpenSSL type
// needs just one more alias.
template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T* pointer) const {
        Free(pointer);
    }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

// The bytes still belong to the BIO after BIO_get_mem_data, so they are copied out before the BIO
// is freed. An empty BIO gives an empty string.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

// Passes the certificate as both issuer and subject. The value "hash" is computed from the
// subject's public key, so that key must already be set. X509_add_ext stores its own copy, which
// is why the local extension can be freed; -1 appends it.
bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    const ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

// Serial number: the SHA-1 of the public key, so no random source is needed and two keys never
// share a serial.
bool SetSerial(X509* cert, EVP_PKEY* key) {
    unsigned char* der = nullptr;
    // With a null `der`, i2d_PUBKEY allocates the buffer itself, so it has to be released with
    // OPENSSL_free, here right after hashing and before the result is tested.
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0) {
        return false;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digestLength = 0;
    const bool hashed = EVP_Digest(der, static_cast<std::size_t>(length), digest.data(),
                                   &digestLength, EVP_sha1(), nullptr) == 1;
    OPENSSL_free(der);
    if (!hashed) {
        return false;
    }
    // With the top bit set, the DER integer would need a leading zero byte and grow to 21 bytes,
    // over the X.509 limit of 20. For example, a first byte of 0xb4 becomes 0x34.
    digest[0] &= 0x7f;  // positive
    const BnPtr number(BN_bin2bn(digest.data(), static_cast<int>(digestLength), nullptr));
    // Writes into the serial the certificate already owns, so the returned pointer must not be
    // freed.
    return number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert)) != nullptr;
}

bool MakeCertificate(std::int64_t nowSeconds, std::string& certPem, std::string& keyPem,
                     std::string& error) {
    const KeyPtr key(EVP_EC_gen("P-256"));
    const CertPtr cert(X509_new());
    if (!key || !cert) {
        error = "cannot make a key";
        return false;
    }
    // 825 days are 71,280,000 seconds. They count from `nowSeconds`, while the start lies 3600
    // seconds earlier, so the whole span is 825 days and one hour.
    constexpr std::int64_t kValidSeconds = 825LL * 24 * 3600;
    // Version numbers count from zero: 2 means X.509 v3, the version that allows extensions. From
    // here on `ok` short-circuits, so after one failure no later step runs.
    bool ok = X509_set_version(cert.get(), 2) == 1 && SetSerial(cert.get(), key.get()) &&
              ASN1_TIME_set(X509_getm_notBefore(cert.get()),
                            static_cast<time_t>(nowSeconds - 3600)) != nullptr &&
              ASN1_TIME_set(X509_getm_notAfter(cert.get()),
                            static_cast<time_t>(nowSeconds + kValidSeconds)) != nullptr &&
              X509_set_pubkey(cert.get(), key.get()) == 1;
    // `name` points into the certificate and is not freed here. The issuer is set from it only
    // after both entries are added, so that subject and issuer match.
    X509_NAME* name = X509_get_subject_name(cert.get());
    ok = ok &&
         X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                    reinterpret_cast<const unsigned char*>("Wumble local server"),
                                    -1, -1, 0) == 1 &&
         X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                    reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                                    0) == 1 &&
         X509_set_issuer_name(cert.get(), name) == 1;
    // A self-signed certificate that is its own trust anchor: clients trust exactly this file.
    ok = ok && AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
         AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") &&
         AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") &&
         AddExtension(cert.get(), NID_subject_key_identifier, "hash") &&
         AddExtension(cert.get(), NID_subject_alt_name,
                      "DNS:localhost,IP:127.0.0.1,IP:0:0:0:0:0:0:0:1");
    // The signature covers every field and extension, so a change made after this would invalidate
    // it. X509_sign returns the signature's length, hence the test for more than 0.
    ok = ok && X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
    if (!ok) {
        error = "cannot build the certificate";
        return false;
    }
    // No cipher is passed for the key, so its PEM is unencrypted and loading it takes no
    // passphrase.
    const BioPtr certBio(BIO_new(BIO_s_mem()));
    const BioPtr keyBio(BIO_new(BIO_s_mem()));
    if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), cert.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1) {
        error = "cannot write the certificate";
        return false;
    }
    // The outputs are assigned only once everything has succeeded; a failure leaves them as they
    // were.
    certPem = BioText(certBio.get());
    keyPem = BioText(keyBio.get());
    return true;
}

}  // namespace

bool EnsureSelfSignedCertificate(const std::filesystem::path& dataDir, std::int64_t nowSeconds,
                                 CertificateFiles& files, std::string& error) {
    // Set before any check, so the caller gets the paths for an existing pair too.
    files.cert = dataDir / "cert.pem";
    files.key = dataDir / "key.pem";
    std::error_code ec;
    const bool haveCert = std::filesystem::exists(files.cert, ec);
    const bool haveKey = std::filesystem::exists(files.key, ec);
    if (haveCert && haveKey) {
        return true;
    }
    if (haveCert || haveKey) {
        error = "only one of " + files.cert.string() + " and " + files.key.string() +
                " exists; remove it to make a new certificate";
        return false;
    }
    std::string certPem;
    std::string keyPem;
    if (!MakeCertificate(nowSeconds, certPem, keyPem, error)) {
        return false;
    }
    // The key is written first. If the certificate's write then fails, key.pem stays behind alone,
    // and the next start stops with the error above until it is removed.
    for (const auto& [file, text] :
         {std::pair{files.key, &keyPem}, std::pair{files.cert, &certPem}}) {
        if (const auto written = engine::paths::WritePrivateFileAtomic(file, *text); !written) {
            error = written.error;
            return false;
        }
    }
    return true;
}

}  // namespace server
