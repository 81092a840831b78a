#pragma once

// A certificate authority made on the spot for tests and benchmarks: a fresh key and a
// self-signed CA certificate, and server certificates signed by it, all as PEM text. Nothing is
// read from or written to disk unless asked (WriteCertificate, for a client's CA file).

#include <string>

namespace gallery {

// A server's certificate and private key, PEM text.
struct TlsIdentity {
  std::string certificatePem;
  std::string keyPem;
};

class TestCa {
 public:
  // A new authority with its own key (P-256) and a certificate valid from a day ago for a year.
  // ok() is false when OpenSSL could not make one.
  explicit TestCa(const std::string& name = "Gallery test CA");

  [[nodiscard]] bool ok() const { return !certificatePem_.empty(); }
  [[nodiscard]] const std::string& certificatePem() const { return certificatePem_; }

  // A server identity signed by this authority, valid for host alone: an IP address SAN when host
  // is an IPv4 or IPv6 literal ("127.0.0.1"), else a DNS SAN ("wrong.example"). Empty fields
  // when signing failed.
  [[nodiscard]] TlsIdentity Issue(const std::string& host) const;

  // Writes the authority's certificate to path, for a client's CA file; false on failure.
  bool WriteCertificate(const std::string& path) const;

 private:
  std::string certificatePem_;
  std::string keyPem_;
};

}  // namespace gallery
