// Wide text to QString and back, unit by unit, keeping lone surrogates.
#include "view/qt_text.h"

namespace view::qt {

// Converts text between one wchar_t per character and UTF-16 units; the index functions walk the
// wide text, counting the units toQString would write, to translate positions between the two.
QString toQString(const std::wstring& text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (wchar_t wc : text) {
        const auto cp = static_cast<char32_t>(wc);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else if (cp > 0x10FFFF) {
            // Still one unit, as unitsOf counts it; the value itself is lost on the way back.
            out.append(QChar(QChar::ReplacementCharacter));
        } else {
            out.append(QChar(static_cast<char16_t>(cp)));
        }
    }
    return out;
}

std::wstring fromQString(const QString& text) {
    std::wstring out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate at the end, or without its low half after it, is copied alone below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.push_back(static_cast<wchar_t>(QChar::surrogateToUcs4(c, text.at(i + 1))));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(c.unicode()));
        }
    }
    return out;
}

namespace {
int unitsOf(wchar_t wc) {
    const auto cp = static_cast<char32_t>(wc);
    return cp >= 0x10000 && cp <= 0x10FFFF ? 2 : 1;
}
}  // namespace

int qtIndexOf(const std::wstring& text, size_t index) {
    int units = 0;
    for (size_t i = 0; i < index && i < text.size(); ++i) units += unitsOf(text[i]);
    return units;
}

size_t modelIndexOf(const std::wstring& text, int qtIndex) {
    size_t i = 0;
    // A position inside a pair falls back to its character's start: for U+1F600 alone, qtIndex 1
    // gives 0 and 2 gives 1.
    for (int units = 0; i < text.size() && units + unitsOf(text[i]) <= qtIndex; ++i) units += unitsOf(text[i]);
    return i;
}

}  // namespace view::qt
