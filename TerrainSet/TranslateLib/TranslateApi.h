#pragma once
// What TranslateLib.so exports: its classes, whole.
#define TRANSLATE_API __attribute__((visibility("default")))
