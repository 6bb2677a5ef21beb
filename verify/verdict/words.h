// The words of the verdict that say what outside text gives, for the line and the marks.
#pragma once

#include "win32.h"

#include "verify/expect/lists.h"

// A name said in the line, and a path that a list's line gives: longer ones are cut in the middle.
#define NAME_SAID_MAX 40
#define PATH_SAID_MAX 64

// A name as the line says it: a plain one as it is, any other in quotation marks with every
// character that could end a phrase as "?", cut in the middle when long.
void SayName(const WCHAR* name, WCHAR* out, size_t capacity);
// The name (UTF-8) that a list's line gives for the file, as the line says it.
void SayNamed(const char* named, WCHAR* out, size_t capacity);
// What the verifier said of a signature that was checked and is not bad: "signed by A and B,
// and by 3 keys you do not have".
void SaySigners(const SIGNATURE_OUTCOME* outcome, WCHAR* out, size_t capacity);
// Why a signature was not checked: "not an OpenPGP signature", "no answer in 5 s", or the
// system's text for the error.
void SayUnchecked(DWORD error, WCHAR* out, size_t capacity);
