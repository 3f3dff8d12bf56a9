// The PDF renderer module's functions (plain C, for loading at run time).
//
// Each of qm_pdf_font and qm_pdf_render returns 0 with *out (of *size
// bytes, NUL-terminated) holding its answer, or 1 with *out holding the
// reason it failed (or nullptr when not even that could be made); *out is
// given back with qm_pdf_release.  No exception leaves the module.
#pragma once

#include <stddef.h>

extern "C" {

// The font family used, as fontconfig resolves a monospaced face.
int qm_pdf_font(char** out, size_t* size);
// The PDF bytes for the report text; the title becomes the document's.
int qm_pdf_render(const char* text, size_t textSize, const char* title, size_t titleSize, char** out, size_t* size);
void qm_pdf_release(char* bytes);

using QmPdfFont = int (*)(char**, size_t*);
using QmPdfRender = int (*)(const char*, size_t, const char*, size_t, char**, size_t*);
using QmPdfRelease = void (*)(char*);
}
