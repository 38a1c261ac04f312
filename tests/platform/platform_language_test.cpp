// The preferred language from the locale variables, and language names in the user's locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform_language.h"

namespace {

// Sets the four variables for one case and puts the old values back afterwards.
class LocaleVars {
public:
    LocaleVars(const char *language, const char *lcall, const char *lcmessages, const char *lang)
    {
        const char *values[] = {language, lcall, lcmessages, lang};
        for (int i = 0; i < 4; i++) {
            const char *old = std::getenv(kNames[i]);
            had_[i] = old != nullptr;
            old_[i] = old ? old : "";
            if (values[i])
                setenv(kNames[i], values[i], 1);
            else
                unsetenv(kNames[i]);
        }
    }
    ~LocaleVars()
    {
        for (int i = 0; i < 4; i++) {
            if (had_[i])
                setenv(kNames[i], old_[i].c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char *kNames[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    bool had_[4];
    std::string old_[4];
};

TEST(PlatformLanguage, PreferredLanguageFollowsTheLocaleVariables)
{
    struct Case {
        const char *language, *lcall, *lcmessages, *lang, *want;
    } cases[] = {
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de-DE"},
        {"fr:de", nullptr, nullptr, "de_DE.UTF-8", "fr"},
        {":pt_BR", nullptr, nullptr, "de_DE", "pt-BR"},
        {nullptr, "it_IT@euro", "es_ES", "de_DE", "it-IT"},
        {nullptr, nullptr, "es_ES.UTF-8", "de_DE", "es-ES"},
        {nullptr, "C", "C.UTF-8", "POSIX", "en"},
        {nullptr, nullptr, nullptr, nullptr, "en"},
    };
    for (const Case &c : cases) {
        LocaleVars vars(c.language, c.lcall, c.lcmessages, c.lang);
        EXPECT_EQ(platform_preferredlanguage(), c.want) << (c.language ? c.language : "-") << " "
                                                        << (c.lang ? c.lang : "-");
    }
}

TEST(PlatformLanguage, NamesComeInTheUsersLocale)
{
    {
        LocaleVars vars(nullptr, nullptr, nullptr, "en_US.UTF-8");
        // platform_languagename reads the display locale as the weekday does: LC_ALL, LC_TIME, LANG.
        unsetenv("LC_TIME");
        EXPECT_EQ(platform_languagename("de"), "German");
        EXPECT_EQ(platform_languagename("pt-BR"), "Portuguese (Brazil)");
        EXPECT_EQ(platform_languagename(""), "");
        EXPECT_EQ(platform_languagename(nullptr), "");
    }
    {
        LocaleVars vars(nullptr, "fr_FR.UTF-8", nullptr, nullptr);
        EXPECT_EQ(platform_languagename("de"), "allemand");
    }
}

TEST(PlatformLanguage, LongNamesAreWhole)
{
    // A code ICU does not know much about comes back whole however long it is: nothing is cut.
    LocaleVars vars(nullptr, nullptr, nullptr, "en_US.UTF-8");
    std::string code = "en-" + std::string(300, 'X');
    std::string name = platform_languagename(code.c_str());
    EXPECT_GE(name.size(), 300u) << name;
}

} // namespace
