#include "tools/test_ca.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <fstream>
#include <memory>

namespace gallery {
namespace {

// OpenSSL objects are freed by their own *_free routine; these holders call it once.
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  return n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
}

std::string KeyPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || !PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr))
    return {};
  return BioText(bio.get());
}

std::string CertPem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || !PEM_write_bio_X509(bio.get(), cert)) return {};
  return BioText(bio.get());
}

KeyPtr ReadKey(const std::string& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return KeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

CertPtr ReadCert(const std::string& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return CertPtr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// A certificate for key with subject CN=commonName, not yet signed and without extensions.
CertPtr NewCertificate(EVP_PKEY* key, const std::string& commonName) {
  static std::atomic<long> serial{1};
  CertPtr cert(X509_new());
  if (!cert) return nullptr;
  X509_set_version(cert.get(), 2);  // v3, for the extensions
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  X509_set_pubkey(cert.get(), key);
  return cert;
}

bool IsIpLiteral(const std::string& host) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

TestCa::TestCa(const std::string& name) {
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key) return;
  CertPtr cert = NewCertificate(key.get(), name);
  if (!cert || !X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get())) ||
      !AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
      !AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash") ||
      !X509_sign(cert.get(), key.get(), EVP_sha256())) {
    return;
  }
  keyPem_ = KeyPem(key.get());
  certificatePem_ = keyPem_.empty() ? std::string() : CertPem(cert.get());
}

TlsIdentity TestCa::Issue(const std::string& host) const {
  KeyPtr caKey = ReadKey(keyPem_);
  CertPtr caCert = ReadCert(certificatePem_);
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!caKey || !caCert || !key) return {};
  CertPtr cert = NewCertificate(key.get(), host);
  const std::string san = (IsIpLiteral(host) ? "IP:" : "DNS:") + host;
  if (!cert || !X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get())) ||
      !AddExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE") ||
      !AddExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature") ||
      !AddExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth") ||
      !AddExtension(cert.get(), caCert.get(), NID_subject_alt_name, san) ||
      !AddExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always") ||
      !X509_sign(cert.get(), caKey.get(), EVP_sha256())) {
    return {};
  }
  return TlsIdentity{CertPem(cert.get()), KeyPem(key.get())};
}

bool TestCa::WriteCertificate(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << certificatePem_;
  return ok() && static_cast<bool>(out.flush());
}

}  // namespace gallery
