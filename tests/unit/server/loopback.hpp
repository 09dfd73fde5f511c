#pragma once

// Small servers on 127.0.0.1 that a test scripts byte by byte (a hostile or
// broken peer), optionally behind TLS with a certificate the test made at run
// time. Each serves until it is destroyed, then stops by itself.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qj::testing {

// One end of an accepted connection, plain or TLS, that counts what it sent.
class Peer {
public:
    Peer(int fd, SSL* ssl) : m_fd(fd), m_ssl(ssl) {}

    // Sends all of `bytes`; false once the other side is gone.
    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            long sent = m_ssl ? SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()))
                              : ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            m_sent += static_cast<uint64_t>(sent);
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }
    // Reads the request head (up to the blank line).
    std::string read_head()
    {
        std::string head;
        char byte;
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            long got = m_ssl ? SSL_read(m_ssl, &byte, 1) : ::recv(m_fd, &byte, 1, 0);
            if (got <= 0)
                break;
            head.push_back(byte);
        }
        return head;
    }
    // Waits until the other side closes (or `limit` passes); true when it closed.
    bool wait_for_close(std::chrono::seconds limit)
    {
        timeval timeout {static_cast<time_t>(limit.count()), 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char byte;
        long got = m_ssl ? SSL_read(m_ssl, &byte, 1) : ::recv(m_fd, &byte, 1, 0);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    uint64_t sent() const { return m_sent; }

private:
    int m_fd;
    SSL* m_ssl;
    uint64_t m_sent = 0;
};

class LoopbackServer {
public:
    using Script = std::function<void(Peer&)>;

    // `tls` (a context with the server's certificate) makes it an HTTPS server.
    explicit LoopbackServer(Script script, SSL_CTX* tls = nullptr) : m_script(std::move(script)), m_tls(tls)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

    uint16_t port() const { return m_port; }
    // What the script sent over every connection so far, once they have ended.
    uint64_t bytes_sent() const { return m_bytes_sent.load(); }
    int connections_done() const { return m_done.load(); }
    // Waits until `count` connections have ended (the script returned).
    bool wait_for_connections(int count, std::chrono::seconds limit = std::chrono::seconds(20)) const
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_done.load() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_done.load() >= count;
    }

private:
    void serve()
    {
        while (!m_stopping) {
            int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            // A small send buffer keeps what the kernel holds for an unread peer small.
            int small = 16 * 1024;
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            SSL* ssl = nullptr;
            if (m_tls) {
                ssl = SSL_new(m_tls);
                SSL_set_fd(ssl, fd);
                if (SSL_accept(ssl) != 1) {
                    SSL_free(ssl);
                    ::close(fd);
                    ++m_done;
                    continue;
                }
            }
            Peer peer(fd, ssl);
            m_script(peer);
            m_bytes_sent += peer.sent();
            if (ssl) {
                SSL_shutdown(ssl);
                SSL_free(ssl);
            }
            ::close(fd);
            ++m_done;
        }
    }

    Script m_script;
    SSL_CTX* m_tls;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping {false};
    std::atomic<uint64_t> m_bytes_sent {0};
    std::atomic<int> m_done {0};
    std::thread m_thread;
};

// A key and certificate made at run time.
struct Credential {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key {nullptr, &EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> certificate {nullptr, &X509_free};

    std::string pem() const
    {
        std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_X509(out.get(), certificate.get());
        char* data = nullptr;
        long length = BIO_get_mem_data(out.get(), &data);
        return std::string(data, static_cast<size_t>(length));
    }
};

struct CertificateDetails {
    std::string common_name;
    std::string subject_alt_names;   // as openssl writes them: "DNS:localhost,IP:127.0.0.1"; empty for none
    long valid_from_days = -1;       // relative to now
    long valid_until_days = 30;
    bool authority = false;
};

inline void add_extension(X509* certificate, X509* issuer, int nid, std::string const& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate with these `details`, signed by `issuer` (self-signed without one).
inline Credential make_credential(CertificateDetails const& details, Credential const* issuer = nullptr)
{
    Credential made;
    made.key.reset(EVP_EC_gen("P-256"));
    made.certificate.reset(X509_new());
    X509* certificate = made.certificate.get();
    X509_set_version(certificate, 2);
    static std::atomic<long> serial {1};
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
    X509_gmtime_adj(X509_getm_notBefore(certificate), details.valid_from_days * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate), details.valid_until_days * 86400);
    X509_set_pubkey(certificate, made.key.get());
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<unsigned char const*>(details.common_name.c_str()),
                               -1, -1, 0);
    X509* signer = issuer ? issuer->certificate.get() : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    add_extension(certificate, signer, NID_basic_constraints, details.authority ? "critical,CA:TRUE" : "CA:FALSE");
    if (details.authority)
        add_extension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    if (!details.subject_alt_names.empty())
        add_extension(certificate, signer, NID_subject_alt_name, details.subject_alt_names);
    X509_sign(certificate, issuer ? issuer->key.get() : made.key.get(), EVP_sha256());
    return made;
}

// A server context that presents `leaf`.
inline std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> server_context(Credential const& leaf)
{
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free);
    SSL_CTX_use_certificate(context.get(), leaf.certificate.get());
    SSL_CTX_use_PrivateKey(context.get(), leaf.key.get());
    return context;
}

}
