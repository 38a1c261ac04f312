/*
** The shared scanner of the script tokenisers (see ScriptScanner.h). Each branch of readToken is one rule of
** the languages' lexical grammar, tried in this order; number reading tries float, hexadecimal, octal and
** decimal in turn, going back to the start between attempts.
*/
#include "ui/codeeditor/tokenisers/ScriptScanner.h"

namespace ScriptScanner {
namespace {

using Iterator = juce::CodeDocument::Iterator;

// Cuts one token at a time: readToken skips white space, looks at the next character and hands
// over to the helper for that kind of token, which moves the iterator past what it accepts. A
// number reader that fails leaves the iterator wherever it stopped, so readNumber keeps a copy of
// the start and restores it before each new attempt. Identifiers are gathered here but classed by
// the caller's function.
bool isDecimal(juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }
bool isOctal(juce::juce_wchar c) noexcept { return c >= '0' && c <= '7'; }
bool isHex(juce::juce_wchar c) noexcept
{
    return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int skipDigits(Iterator &s, bool (*digit)(juce::juce_wchar) noexcept)
{
    int n = 0;
    while (digit(s.peekNextChar())) {
        s.skip();
        ++n;
    }
    return n;
}

// One of u, U, l, L may follow; then neither a letter nor a digit.
bool takeSuffix(Iterator &s)
{
    const juce::juce_wchar c = s.peekNextChar();
    if (c == 'u' || c == 'U' || c == 'l' || c == 'L')
        s.skip();
    // A letter or digit left over fails the whole attempt, so 12ab is not read as the integer 12.
    return !juce::CharacterFunctions::isLetterOrDigit(s.peekNextChar());
}

bool readFloat(Iterator &s, bool &isFloat)
{
    int digits = skipDigits(s, isDecimal);
    bool point = false, exponent = false;
    if (s.peekNextChar() == '.') {
        s.skip();
        point = true;
        digits += skipDigits(s, isDecimal);
    }
    // Digits on both sides of the point are counted together: 1. and .5 pass, a lone point does
    // not.
    if (digits == 0)
        return false;
    const juce::juce_wchar e = s.peekNextChar();
    if (e == 'e' || e == 'E') {
        s.skip();
        const juce::juce_wchar sign = s.peekNextChar();
        if (sign == '+' || sign == '-')
            s.skip();
        // An exponent without digits, as in 1e+, fails the whole number.
        if (skipDigits(s, isDecimal) == 0)
            return false;
        exponent = true;
    }
    const juce::juce_wchar f = s.peekNextChar();
    if (f == 'f' || f == 'F') {
        s.skip();
        isFloat = true;
        return true;
    }
    // A plain 12 is consumed and then refused here; readNumber goes back and leaves it to the
    // integer readers.
    isFloat = point || exponent;
    return isFloat;
}

bool readHex(Iterator &s)
{
    if (s.nextChar() != '0')
        return false;
    const juce::juce_wchar x = s.nextChar();
    if (x != 'x' && x != 'X')
        return false;
    return skipDigits(s, isHex) > 0 && takeSuffix(s);
}

bool readOctal(Iterator &s)
{
    if (s.nextChar() != '0')
        return false;
    // The leading 0 is already taken, so a lone 0 has no octal digit left and falls to
    // readDecimal, as does 089; 017 is accepted here.
    return skipDigits(s, isOctal) > 0 && takeSuffix(s);
}

bool readDecimal(Iterator &s)
{
    return skipDigits(s, isDecimal) > 0 && takeSuffix(s);
}

// '<' '>' '&' '|' '^': the character, then '=', or the same character again with an optional '='.
void takeDoublingOperator(Iterator &s, juce::juce_wchar c)
{
    s.skip();
    // The second character must equal the first: <<= is one token, while <> gives two.
    if (s.peekNextChar() == '=') {
        s.skip();
    } else if (s.peekNextChar() == c) {
        s.skip();
        if (s.peekNextChar() == '=')
            s.skip();
    }
}

void takeString(Iterator &s, juce::juce_wchar quote)
{
    s.skip();
    while (!s.isEOF()) {
        const juce::juce_wchar c = s.nextChar();
        if (c == quote)
            return;
        // The character after a backslash is skipped unseen, so an escaped quote does not end the
        // string.
        if (c == '\\' && !s.isEOF())
            s.skip();
    }
}

int takeSlash(Iterator &s)
{
    s.skip();
    const juce::juce_wchar c = s.peekNextChar();
    if (c == '=') {
        s.skip();
        return tokenOperator;
    }
    if (c == '/') {
        s.skipToEndOfLine();
        return tokenComment;
    }
    if (c == '*') {
        s.skip();
        // Starting from 0 keeps the opening star from also serving as the closing one: slash,
        // star, slash leaves the comment open.
        juce::juce_wchar last = 0;
        while (!s.isEOF()) {
            const juce::juce_wchar n = s.nextChar();
            if (last == '*' && n == '/')
                break;
            last = n;
        }
        return tokenComment;
    }
    return tokenOperator;
}

bool startsIdentifier(juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetter(c) || c == '_' || c == '@';
}

int takeIdentifier(Iterator &s, IdentifierClassifier classify)
{
    juce::juce_wchar chars[identifierBuffer];
    int n = 0;
    for (;;) {
        const juce::juce_wchar c = s.peekNextChar();
        if (!(juce::CharacterFunctions::isLetterOrDigit(c) || c == '_' || c == '@'))
            break;
        // Characters past the 17th are counted but not stored, so a classifier must check n before
        // it reads that far.
        if (n < identifierBuffer)
            chars[n] = c;
        ++n;
        s.skip();
    }
    return classify(chars, n);
}

} // namespace

bool spells(const juce::juce_wchar *chars, int n, const char *text) noexcept
{
    int i = 0;
    for (; i < n; ++i)
        if (text[i] == 0 || (juce::juce_wchar)(unsigned char)text[i] != chars[i])
            return false;
    // All n characters matched; a text that goes on, such as int against the identifier in, is
    // refused here.
    return text[i] == 0;
}

int readNumber(Iterator &source)
{
    const Iterator start(source);
    bool isFloat = false;
    // Float has to be tried first: readDecimal would accept the 1 of 1.5 and leave the rest
    // behind.
    if (readFloat(source, isFloat))
        return tokenFloat;
    source = start;
    if (readHex(source))
        return tokenInteger;
    source = start;
    if (readOctal(source))
        return tokenInteger;
    source = start;
    if (readDecimal(source))
        return tokenInteger;
    source = start;
    return -1;
}

int readToken(Iterator &source, IdentifierClassifier classify)
{
    source.skipWhitespace();
    const juce::juce_wchar c = source.peekNextChar();
    // Both tests are needed, because a 0 character inside the document is not its end; that one is
    // taken as an error at the bottom.
    if (c == 0 && source.isEOF())
        return tokenError;

    switch (c) {
    case '"':
    case '\'':
        takeString(source, c);
        return tokenString;
    case '(': case ')': case '[': case ']': case '{': case '}':
        source.skip();
        return tokenBracket;
    case '!': case '%': case '*': case '=':
        source.skip();
        if (source.peekNextChar() == '=')
            source.skip();
        return tokenOperator;
    case '<': case '>': case '&': case '|': case '^':
        takeDoublingOperator(source, c);
        return tokenOperator;
    case '+':
        source.skip();
        if (source.peekNextChar() == '+' || source.peekNextChar() == '=')
            source.skip();
        return tokenOperator;
    case '-': {
        source.skip();
        // A minus directly before a number joins it, so a-1 reads as the identifier a and the
        // number -1. The operators -- and -= are looked for only when no number follows.
        const int number = readNumber(source);
        if (number >= 0)
            return number;
        if (source.peekNextChar() == '-' || source.peekNextChar() == '=')
            source.skip();
        return tokenOperator;
    }
    case '?': case '~':
        source.skip();
        return tokenOperator;
    case '.': {
        // A number that begins with a point can only have come from readFloat, hence the fixed
        // class.
        if (readNumber(source) >= 0)
            return tokenFloat;
        source.skip();
        return tokenPunctuation;
    }
    case ',': case ':': case ';':
        source.skip();
        return tokenPunctuation;
    case '/':
        return takeSlash(source);
    default:
        break;
    }
    if (isDecimal(c)) {
        const int number = readNumber(source);
        if (number >= 0)
            return number;
        // One character is taken even though the number was refused, so the caller advances: 12ab
        // gives the errors 1 and 2, then the identifier ab.
        source.skip();
        return tokenError;
    }
    if (startsIdentifier(c))
        return takeIdentifier(source, classify);
    source.skip();
    return tokenError;
}

} // namespace ScriptScanner
