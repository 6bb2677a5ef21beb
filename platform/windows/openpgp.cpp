// OpenPGP signatures on Windows: there is no verifier here to rely on (GnuPG is not part of the
// system, and one found on PATH could be anyone's), so every check answers that it cannot be done.
#include "openpgp.h"

BOOL OpenPgpChecksAvailable(void) { return FALSE; }

DWORD CheckOpenPgpSignature(const BYTE* /*signature*/, SIZE_T /*signatureSize*/, HANDLE /*data*/,
                            OPENPGP_PROGRESS /*progress*/, void* /*context*/, DWORD /*timeoutMs*/, OPENPGP_CHECK* result) {
    if (result != nullptr) *result = OPENPGP_CHECK{};
    return ERROR_NOT_SUPPORTED;
}

void FreeOpenPgpCheck(OPENPGP_CHECK* result) {
    if (result == nullptr) return;
    if (result->signedText != nullptr) HeapFree(GetProcessHeap(), 0, result->signedText);
    *result = OPENPGP_CHECK{};
}
