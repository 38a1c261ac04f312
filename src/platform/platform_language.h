/*
** The user's languages on Linux: the preferred language code from LANGUAGE, LC_ALL, LC_MESSAGES or LANG
** (in that order, the first set and not "C"/"POSIX"), and display names of language codes in the user's
** locale through ICU. Answers are std::string, so no name is cut; any thread may call these.
*/
#ifndef PLIX_PLATFORM_LANGUAGE_H
#define PLIX_PLATFORM_LANGUAGE_H

#include <string>

/* The first preferred language as a code ("de", "pt-BR"): the locale's language and region, without
   encoding or modifier, '_' written '-'. "en" when nothing usable is set. */
std::string platform_preferredlanguage(void);

/* The display name of a language code in the user's locale ("German" for "de" in an English locale);
   the code itself when ICU knows no name for it, empty for an empty code. */
std::string platform_languagename(const char *code);

#endif
