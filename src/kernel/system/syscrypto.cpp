/*
** Digests and base-64. The digest is the GUI library's MD5 read from a memory stream; base-64 runs
** through OpenSSL's base-64 filter over a memory sink or source. Because that filter quietly stops at
** characters it cannot read, a text is checked first and refused unless it decodes whole.
*/
#include "kernel/system/syscrypto.h"
#include "kernel/memory/sysmem.h"

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

bool is_b64_char(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The number of bytes the text encodes, or -1 when it is not well-formed base-64: groups of four
// alphabet characters, "=" only as the last one or two, line breaks allowed only when asked for.
long expected_decoded_length(const char *text, long len, bool linebreaks)
{
    long chars = 0, pad = 0;
    for (long i = 0; i < len; i++) {
        unsigned char c = (unsigned char)text[i];
        if (c == '\n' || c == '\r') {
            if (!linebreaks)
                return -1;
            continue;
        }
        if (c == '=') {
            pad++;
        } else if (is_b64_char(c)) {
            if (pad)
                return -1; // data after padding
        } else {
            return -1;
        }
        chars++;
    }
    if (chars % 4 != 0 || pad > 2)
        return -1;
    return chars / 4 * 3 - pad;
}

} // namespace

extern "C" {

long syscrypto_init(void)
{
    std::srand((unsigned)std::time(nullptr));
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS |
                            OPENSSL_INIT_ADD_ALL_DIGESTS | OPENSSL_INIT_NO_LOAD_CONFIG,
                        nullptr);
    return 0;
}

long md5_hash(const char *data, long len, char **out)
{
    if (!data || len <= 0 || !out)
        return -1;
    juce::MemoryInputStream stream(data, (size_t)len, false);
    const juce::String hex = juce::MD5(stream).toHexString();
    char *text = sysmem_newptrclear(33);
    if (!text)
        return PLIX_ERR_OUT_OF_MEM;
    std::memcpy(text, hex.toRawUTF8(), 32); // the library writes lower-case digits
    *out = text;
    return 0;
}

long b64_doencode(const char *data, long len, char **out, long *outsize, long linebreaks)
{
    if (!out || !outsize || len < 0 || (len > 0 && !data) || len > INT_MAX)
        return -1;
    BIO *b64 = BIO_new(BIO_f_base64());
    BIO *mem = BIO_new(BIO_s_mem());
    if (!b64 || !mem) {
        BIO_free(b64);
        BIO_free(mem);
        return PLIX_ERR_OUT_OF_MEM;
    }
    if (!linebreaks)
        BIO_set_flags(b64, BIO_FLAGS_BASE64_NO_NL);
    BIO *chain = BIO_push(b64, mem);
    long result = 0;
    if ((len > 0 && BIO_write(chain, data, (int)len) != (int)len) || BIO_flush(chain) != 1) {
        result = -1;
    } else {
        char *encoded = nullptr;
        long n = BIO_get_mem_data(mem, &encoded);
        char *text = sysmem_newptrclear((t_ptr_size)n + 1);
        if (!text) {
            result = PLIX_ERR_OUT_OF_MEM;
        } else {
            if (n > 0)
                std::memcpy(text, encoded, (size_t)n);
            *out = text;
            *outsize = n + 1;
        }
    }
    BIO_free_all(chain);
    return result;
}

long b64_encode_nonl(const char *data, long len, char **out, long *outsize)
{
    return b64_doencode(data, len, out, outsize, 0);
}

long b64_dounencode(const char *text, long len, char **out, long *outcount, long linebreaks)
{
    if (!out || !outcount || len < 0 || (len > 0 && !text) || len > INT_MAX)
        return -1;
    *out = nullptr;
    *outcount = 0;
    if (len == 0)
        return 0;
    const long expected = expected_decoded_length(text, len, linebreaks != 0);
    if (expected < 0)
        return -1;
    char *bytes = sysmem_newptrclear((t_ptr_size)len);
    if (!bytes)
        return PLIX_ERR_OUT_OF_MEM;
    BIO *b64 = BIO_new(BIO_f_base64());
    BIO *mem = BIO_new_mem_buf(text, (int)len);
    if (!b64 || !mem) {
        BIO_free(b64);
        BIO_free(mem);
        sysmem_freeptr(bytes);
        return PLIX_ERR_OUT_OF_MEM;
    }
    if (!linebreaks)
        BIO_set_flags(b64, BIO_FLAGS_BASE64_NO_NL);
    BIO *chain = BIO_push(b64, mem);
    long got = 0;
    for (;;) {
        int n = BIO_read(chain, bytes + got, (int)(len - got));
        if (n <= 0)
            break;
        got += n;
    }
    BIO_free_all(chain);
    if (got != expected) {
        sysmem_freeptr(bytes);
        return -1;
    }
    if (got == 0) { // a text of line breaks only
        sysmem_freeptr(bytes);
        return 0;
    }
    *out = bytes;
    *outcount = got;
    return 0;
}

long b64_unencode_nonl(const char *text, long len, char **out, long *outcount)
{
    return b64_dounencode(text, len, out, outcount, 0);
}

} // extern "C"
