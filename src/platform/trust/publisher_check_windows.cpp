/*
 * Checks an installer in two stages: WinVerifyTrust judges the file's signature and certificate
 * chain, and only if it accepts them is the signer's leaf certificate hashed and compared with the
 * pin. The second stage reads the state left by the first, so that state is closed only after both
 * are done.
 */
#include "platform/trust/publisher_check.hpp"

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <fmt/format.h>

#include "platform/crypto/sha256.hpp"
#include "platform/files/windows/file_handles.hpp"

namespace tesk::platform {
namespace {

// The signer's leaf certificate, read from the verification state.
Result<void> check_signer(HANDLE state, const std::array<std::uint8_t, 32>& pin) {
    // The provider data, signer and certificate all belong to the verification state, so nothing
    // here is freed and no pointer may outlive the close call.
    CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(state);
    if (provider == nullptr) return fail("Missing Authenticode trust state");
    // The first signer, not a counter-signer.
    CRYPT_PROVIDER_SGNR* signer = ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (signer == nullptr) return fail("Missing Authenticode signer");
    CRYPT_PROVIDER_CERT* leaf = ::WTHelperGetProvCertFromChain(signer, 0);
    if (leaf == nullptr || leaf->pCert == nullptr) return fail("Missing signer certificate");
    const CERT_CONTEXT* certificate = leaf->pCert;
    if (certificate->pbCertEncoded == nullptr || certificate->cbCertEncoded == 0) {
        return fail("Missing encoded signer certificate");
    }
    Sha256 hash;
    // The hash covers the whole encoded certificate, so a renewed certificate needs a new pin even
    // under the same publisher name.
    hash.update(std::span<const std::uint8_t>(certificate->pbCertEncoded, certificate->cbCertEncoded));
    if (hash.finish() != pin) return fail("Installer signer does not match the configured publisher");
    return {};
}

}  // namespace

Result<void> verify_installer_publisher(const std::filesystem::path& path, int fd,
                                        const std::array<std::uint8_t, 32>& pin) {
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = path.c_str();
    file.hFile = windows::handle_of(fd);
    file.pgKnownSubject = nullptr;

    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    // Revocation is checked along the chain; the provider flag below leaves out the root.
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    // Keeps the state open after the call, which check_signer needs.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = ::WinVerifyTrust(nullptr, &action, &data);
    Result<void> checked;
    // Zero alone means acceptance. The cast to unsigned prints a negative status as eight plain
    // hex digits, such as 0x800b0100.
    if (result != 0) {
        checked = fail(fmt::format("Windows rejected the installer signature (0x{:08x})", static_cast<std::uint32_t>(result)));
    } else {
        checked = check_signer(data.hWVTStateData, pin);
    }
    // The verification state is released whatever the outcome.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    (void)::WinVerifyTrust(nullptr, &action, &data);
    return checked;
}

}  // namespace tesk::platform
