// The form model is one shared library loaded once per process, so that both
// libraries and the Qt plug-in see the same renderer, transcript and form
// classes. The project hides every symbol by default; what the libraries use
// is marked here. On Windows the model is linked into each library (the C++
// run-time is static there, and no C++ object crosses between the DLLs).
#pragma once

#if defined(_WIN32)
#define PAX_UI_API
#else
#define PAX_UI_API __attribute__((visibility("default")))
#endif
