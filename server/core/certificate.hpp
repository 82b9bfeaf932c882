#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace server {

struct CertificateFiles {
    std::filesystem::path cert;
    std::filesystem::path key;
};

// The server's own certificate in `dataDir` ("cert.pem" and "key.pem"), made at first start:
// an EC P-256 key and a self-signed certificate for localhost, 127.0.0.1 and ::1, valid from an
// hour before `nowSeconds` for 825 days, both files mode 0600. Existing files are kept as they
// are; when only one of the two exists nothing is overwritten and an error is returned.
// Returns false with `error` set on failure.
bool EnsureSelfSignedCertificate(const std::filesystem::path& dataDir, std::int64_t nowSeconds,
                                 CertificateFiles& files, std::string& error);

}  // namespace server
