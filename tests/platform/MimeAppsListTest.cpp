/*
 * Checks WithDefaultApplication as a function from text to text, without touching a file. Each
 * case gives the list before and the exact list expected after, so a moved line, a lost comment or
 * a changed line end fails it as surely as a wrong choice. The result is then passed through the
 * function again and must stay the same, as the association can be run any number of times.
 */
#include "PeerSupport.h"

#include "platform/MimeAppsList.h"

#include <gtest/gtest.h>

namespace namido {
namespace {

// The id and types used by all cases. Lines that are newly added follow the order of kTypes, so
// changing that order changes the expected texts.
const QString kId = QStringLiteral("namido3.desktop");
const QStringList kTypes = {QStringLiteral("video/mpeg"), QStringLiteral("video/x-msvideo")};

// One row of the table. The texts are UTF-8. The first field only describes the row; the test's
// name is made from its index, as in Case0.
struct ListCase {
    const char* what;
    const char* before;
    const char* after;
};

class MimeAppsListRewrite : public ::testing::TestWithParam<ListCase> {};

TEST_P(MimeAppsListRewrite, ChoosesThisProgramAndKeepsEveryOtherLine) {
    const QString before = QString::fromUtf8(GetParam().before);
    const QString after = WithDefaultApplication(before, kId, kTypes);
    EXPECT_EQ(after, QString::fromUtf8(GetParam().after));
    // Feeding the result back catches an id added twice, or blank lines and sections that pile up
    // with every run.
    EXPECT_EQ(WithDefaultApplication(after, kId, kTypes), after) << "a second run changes it";
}

// The rules the rows pin down: a default is replaced outright, while an added association keeps
// its other programs and moves this one to the front, so "vlc.desktop;namido3.desktop;" becomes
// "namido3.desktop;vlc.desktop;". A type named twice keeps its first line, rewritten, and loses
// the second. A new line goes after the section's last entry, before the blank line that ends it.
// A missing section is appended after a blank line. Line ends follow the input, and a missing
// final one is added. In a section named twice, an existing line is rewritten where it stands.
INSTANTIATE_TEST_SUITE_P(
    MimeAppsList, MimeAppsListRewrite,
    ::testing::Values(ListCase{"no file yet", "",
                               "[Default Applications]\n"
                               "video/mpeg=namido3.desktop;\n"
                               "video/x-msvideo=namido3.desktop;\n"
                               "\n"
                               "[Added Associations]\n"
                               "video/mpeg=namido3.desktop;\n"
                               "video/x-msvideo=namido3.desktop;\n"},
                      ListCase{"other choices, comments and sections stay where they are",
                               "# my choices\n"
                               "[Default Applications]\n"
                               "text/plain=gedit.desktop\n"
                               "video/mpeg=vlc.desktop;mpv.desktop;\n"
                               "\n"
                               "[Added Associations]\n"
                               "video/x-msvideo=vlc.desktop;namido3.desktop;\n"
                               "image/png=eog.desktop;\n"
                               "\n"
                               "[Removed Associations]\n"
                               "video/mpeg=totem.desktop;\n",
                               "# my choices\n"
                               "[Default Applications]\n"
                               "text/plain=gedit.desktop\n"
                               "video/mpeg=namido3.desktop;\n"
                               "video/x-msvideo=namido3.desktop;\n"
                               "\n"
                               "[Added Associations]\n"
                               "video/x-msvideo=namido3.desktop;vlc.desktop;\n"
                               "image/png=eog.desktop;\n"
                               "video/mpeg=namido3.desktop;\n"
                               "\n"
                               "[Removed Associations]\n"
                               "video/mpeg=totem.desktop;\n"},
                      ListCase{"a type named twice, spaces round the equals sign",
                               "[Default Applications]\n"
                               "video/mpeg = vlc.desktop\n"
                               "video/x-msvideo=vlc.desktop\n"
                               "video/mpeg=mpv.desktop\n",
                               "[Default Applications]\n"
                               "video/mpeg=namido3.desktop;\n"
                               "video/x-msvideo=namido3.desktop;\n"
                               "\n"
                               "[Added Associations]\n"
                               "video/mpeg=namido3.desktop;\n"
                               "video/x-msvideo=namido3.desktop;\n"},
                      ListCase{"CR LF line ends and no final line end",
                               "[Added Associations]\r\nimage/png=eog.desktop;",
                               "[Added Associations]\r\n"
                               "image/png=eog.desktop;\r\n"
                               "video/mpeg=namido3.desktop;\r\n"
                               "video/x-msvideo=namido3.desktop;\r\n"
                               "\r\n"
                               "[Default Applications]\r\n"
                               "video/mpeg=namido3.desktop;\r\n"
                               "video/x-msvideo=namido3.desktop;\r\n"},
                      ListCase{"a section named twice takes the new lines in its first place",
                               "[Default Applications]\n"
                               "text/plain=gedit.desktop\n"
                               "\n"
                               "[Added Associations]\n"
                               "[Default Applications]\n"
                               "video/mpeg=vlc.desktop\n",
                               "[Default Applications]\n"
                               "text/plain=gedit.desktop\n"
                               "video/x-msvideo=namido3.desktop;\n"
                               "\n"
                               "[Added Associations]\n"
                               "video/mpeg=namido3.desktop;\n"
                               "video/x-msvideo=namido3.desktop;\n"
                               "[Default Applications]\n"
                               "video/mpeg=namido3.desktop;\n"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace namido
