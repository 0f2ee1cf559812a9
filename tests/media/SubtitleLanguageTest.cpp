// Subtitle text declared in a language for the renderers: the text
// renderer's markup and an SSA/ASS script's header.
#include "media/subtitles/SsaScript.h"
#include "media/subtitles/SubtitleMarkup.h"

#include <gtest/gtest.h>

namespace namido::media {
namespace {

struct TextCueCase {
    const char* name;
    QByteArray cue;
    bool markup;
    QByteArray expected;
};

class RendererTextCueTest : public ::testing::TestWithParam<TextCueCase> {};

TEST_P(RendererTextCueTest, IsMarkupInTheLanguage) {
    EXPECT_EQ(rendererTextCue(GetParam().cue, GetParam().markup, "ja").toStdString(),
              GetParam().expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cues, RendererTextCueTest,
                         ::testing::Values(
                             // Plain text goes on as markup: what markup would read is escaped,
                             // what it cannot hold is left out.
                             TextCueCase{"PlainText", "1 < 2 & 3 > 0", false,
                                         "<span lang=\"ja\">1 &lt; 2 &amp; 3 &gt; 0</span>"},
                             TextCueCase{"PlainTextWithControls",
                                         "a\x01"
                                         "b\nc",
                                         false, "<span lang=\"ja\">ab\nc</span>"},
                             TextCueCase{"Markup", "<i>直</i> &amp; 写", true,
                                         "<span lang=\"ja\"><i>直</i> &amp; 写</span>"},
                             // The cue's own closing tags never close the language's element.
                             TextCueCase{"StrayClosingSpan", "a</span>b<span>c", true,
                                         "<span lang=\"ja\">ab<span>c</span></span>"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HeaderCase {
    const char* name;
    QByteArray header;
    QByteArray expected;
};

class ScriptLanguageTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ScriptLanguageTest, DeclaresItUnlessTheScriptDoes) {
    EXPECT_EQ(withScriptLanguage(GetParam().header, "ja").toStdString(),
              GetParam().expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Headers, ScriptLanguageTest,
    ::testing::Values(
        HeaderCase{"AfterTheSectionLine", "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n",
                   "[Script Info]\nLanguage: ja\nScriptType: v4.00+\n\n[V4+ Styles]\n"},
        HeaderCase{"CrLfLines", "[Script Info]\r\nScriptType: v4.00+\r\n",
                   "[Script Info]\r\nLanguage: ja\nScriptType: v4.00+\r\n"},
        HeaderCase{"SectionLineLast", "[Script Info]", "[Script Info]\nLanguage: ja\n"},
        // As libass reads it: a mark and blanks before a line, the section's
        // name in any case.
        HeaderCase{"ItsOwnLanguage", "\xEF\xBB\xBF[script info]\n  Language: zh\n[Events]\n",
                   "\xEF\xBB\xBF[script info]\n  Language: zh\n[Events]\n"},
        HeaderCase{"ALanguageOutsideTheSection", "[Script Info]\n[Events]\nLanguage: zh\n",
                   "[Script Info]\nLanguage: ja\n[Events]\nLanguage: zh\n"},
        HeaderCase{"NoSection", "[V4+ Styles]\n", "[Script Info]\nLanguage: ja\n\n[V4+ Styles]\n"},
        HeaderCase{"NoHeader", "", "[Script Info]\nLanguage: ja\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace namido::media
