// Adds test CA certificates (PEM files) to the current user's ROOT store, where WinHTTP looks for
// trusted roots. Only for the fresh Wine prefix of a test run: on a real Windows this asks the user
// and changes what the account trusts.
//
//   tesk-trust-test-ca.exe CA.pem...

// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool add_to_root(HCERTSTORE store, const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tesk-trust-test-ca: cannot read %s\n", path);
        return false;
    }
    std::string text;
    char piece[4096];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) text.append(piece, static_cast<std::size_t>(in.gcount()));
    DWORD size = 0;
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER,
                                           nullptr, &size, nullptr, nullptr)) {
        std::fprintf(stderr, "tesk-trust-test-ca: %s holds no PEM certificate\n", path);
        return false;
    }
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                              &size, nullptr, nullptr) ||
        !CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                          CERT_STORE_ADD_REPLACE_EXISTING, nullptr)) {
        std::fprintf(stderr, "tesk-trust-test-ca: cannot add %s (error %lu)\n", path, GetLastError());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tesk-trust-test-ca.exe CA.pem...\n");
        return 2;
    }
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
    if (!store) {
        std::fprintf(stderr, "tesk-trust-test-ca: cannot open the ROOT store (error %lu)\n", GetLastError());
        return 1;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (!add_to_root(store, argv[i])) status = 1;
    }
    CertCloseStore(store, 0);
    return status;
}
