#pragma once
// The face of a window as designed: the first of the named families that is
// installed, at a size in pixels. The font system would hand out its default
// face for a missing family, whose other widths would no longer let the
// designed places hold their texts, so the choice is made here.

#include <QFont>

#include <initializer_list>

QFont DesignFont(std::initializer_list<const char16_t*> families, int pixels);
