// The form model is one shared library loaded once per process, so that both
// libraries and the Qt plug-in see the same renderer, transcript and form
// classes. The project hides every symbol by default; what the libraries use
// is marked here.
#pragma once

#define PAX_UI_API __attribute__((visibility("default")))
