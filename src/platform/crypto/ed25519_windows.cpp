#include "platform/crypto/ed25519_backend.hpp"

#include <gcrypt.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>

namespace tesk::platform::ed25519_backend {
namespace {

// libgcrypt must be initialised once before any other call; verification needs no secure memory.
void ensure_gcrypt() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A library older than the one we were built against would be a broken installation; there
        // is no sound verdict to give then.
        if (!gcry_check_version(GCRYPT_VERSION)) std::abort();
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

struct SexpFree {
    void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<std::remove_pointer_t<gcry_sexp_t>, SexpFree>;

struct MpiFree {
    void operator()(gcry_mpi_t mpi) const { gcry_mpi_release(mpi); }
};
using Mpi = std::unique_ptr<std::remove_pointer_t<gcry_mpi_t>, MpiFree>;

Mpi from_hex(const char* digits) {
    gcry_mpi_t mpi = nullptr;
    if (gcry_mpi_scan(&mpi, GCRYMPI_FMT_HEX, digits, 0, nullptr) != 0) std::abort();
    return Mpi(mpi);
}

Mpi from_small(unsigned long value) { return Mpi(gcry_mpi_set_ui(nullptr, value)); }

// Any byte string as an S-expression, or null when libgcrypt refuses it.
Sexp build(const char* format, auto... arguments) {
    gcry_sexp_t sexp = nullptr;
    if (gcry_sexp_build(&sexp, nullptr, format, arguments...) != 0) return nullptr;
    return Sexp(sexp);
}

}  // namespace

bool decodes(const Ed25519Point& canonical_point) {
    ensure_gcrypt();
    // libgcrypt's point decoder does not report a y without a point, so the test is made here:
    // x² = (y² - 1) / (d·y² + 1) must be 0 or a square modulo p (Euler's criterion).
    static const Mpi p = from_hex("7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFED");
    static const Mpi d = from_hex("52036CEE2B6FFE738CC740797779E89800700A4D4141D8AB75EB4DCA135978A3");
    static const Mpi half = from_hex("3FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF6");  // (p - 1) / 2
    Ed25519Point big_endian{};
    for (std::size_t i = 0; i < big_endian.size(); ++i) big_endian[i] = canonical_point[31 - i];
    big_endian[0] &= 0x7F;  // the sign bit of x
    gcry_mpi_t raw_y = nullptr;
    if (gcry_mpi_scan(&raw_y, GCRYMPI_FMT_USG, big_endian.data(), big_endian.size(), nullptr) != 0) return false;
    const Mpi y(raw_y);
    const Mpi one = from_small(1);
    const Mpi y2 = from_small(0);
    const Mpi u = from_small(0);
    const Mpi v = from_small(0);
    const Mpi w = from_small(0);
    const Mpi e = from_small(0);
    gcry_mpi_mulm(y2.get(), y.get(), y.get(), p.get());
    gcry_mpi_subm(u.get(), y2.get(), one.get(), p.get());
    gcry_mpi_mulm(v.get(), d.get(), y2.get(), p.get());
    gcry_mpi_addm(v.get(), v.get(), one.get(), p.get());
    if (gcry_mpi_invm(v.get(), v.get(), p.get()) == 0) return false;
    gcry_mpi_mulm(w.get(), u.get(), v.get(), p.get());
    if (gcry_mpi_cmp_ui(w.get(), 0) == 0) return true;
    gcry_mpi_powm(e.get(), w.get(), half.get(), p.get());
    return gcry_mpi_cmp_ui(e.get(), 1) == 0;
}

bool equation_holds(const Ed25519Point& public_key, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t, 64> signature) {
    ensure_gcrypt();
    const Sexp key = build("(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))", 32,
                           reinterpret_cast<const char*>(public_key.data()));
    const Sexp value = build("(sig-val (eddsa (r %b) (s %b)))", 32, reinterpret_cast<const char*>(signature.data()),
                             32, reinterpret_cast<const char*>(signature.data() + 32));
    // An empty message still needs a pointer for %b.
    static const char kNothing = 0;
    const char* bytes = message.empty() ? &kNothing : reinterpret_cast<const char*>(message.data());
    if (message.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
    const Sexp data = build("(data (flags eddsa) (hash-algo sha512) (value %b))", static_cast<int>(message.size()),
                            bytes);
    if (!key || !value || !data) return false;
    return gcry_pk_verify(value.get(), data.get(), key.get()) == 0;
}

}  // namespace tesk::platform::ed25519_backend
