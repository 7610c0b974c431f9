// Word frequencies of accented text through the real main window, in each
// corpus encoding: every letter stays whole, the marks ¡ « » ¿ go, and no
// header line is counted, whatever the files' line ends.
#include "e2e/harness.h"

#include "app/startup.h"
#include "concord/ui/wnd_concord.h"
#include "core/ui/recordsetlist.h"

#include <QTreeWidget>

#include <iconv.h>

#include <string>

namespace {

// The UTF-8 text in a corpus encoding, by iconv's own tables.
std::string encode(const std::string& utf8, const char* encoding)
{
    // iconv_open reports a conversion it cannot make by returning (iconv_t)-1; the test then fails
    // and writes an empty file.
    iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no conversion to " << encoding;
        return {};
    }
    // Four output bytes for each input byte leaves room to spare, since each target encoding here
    // uses at most as many bytes per character as UTF-8.
    std::string out(utf8.size() * 4, '\0');
    // iconv takes its input as a non-const char**, though it does not write through it.
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    // iconv returns (size_t)-1 when a character has no form in the target, and stops at that
    // character; whatever was converted up to then is kept.
    const bool converted = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    EXPECT_TRUE(converted) << "not all of the text is in " << encoding;
    // Trims the unused tail: for "é" the buffer is 8 bytes, CP1252 writes 1 byte, outLeft is 7,
    // and 1 byte remains.
    out.resize(out.size() - outLeft);
    return out;
}

class ConcordLettersEndToEnd : public e2e::Harness {
protected:
    void SetUp() override
    {
        installSubsystems();
        Harness::SetUp();
    }

    void TearDown() override
    {
        Harness::TearDown();
        closeWindows<wnd_concord>();
    }
};

TEST_F(ConcordLettersEndToEnd, WordFrequenciesKeepLettersWholeAndCountNoHeaderLine)
{
    const std::string text = ">>title: Uno\n"
                             ">>\u00e9diteur: Dos\n"
                             ">>genre: Tres\n"
                             "M\u00e1s s\u00f8ster br\u00fbl\u00e9e No\u00ebl \u00abhola\u00bb\n"
                             "\u00bfQu\u00e9? \u00a1S\u00ed! \u00a9 \u00c2me\n";
    // code is the encoding's name in the program's settings, and iconvName is iconv's name for the
    // same table.
    const struct {
        const char* code;
        const char* iconvName;
    } encodings[] = {{"macroman", "MACINTOSH"}, {"ansi", "CP1252"}, {"utf8", "UTF-8"}};
    const struct {
        const char* name;
        const char* end;
    } lineEnds[] = {{"lf.txt", "\n"}, {"crlf.txt", "\r\n"}, {"cr.txt", "\r"}};

    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding.code);
        e2e::Corpus corpus;
        std::vector<std::string> names;
        for (const auto& lineEnd : lineEnds) {
            std::string lines;
            // Every "\n" becomes the file's own line end, so the three files differ only in their
            // line ends.
            for (const char c : text)
                lines += c == '\n' ? std::string(lineEnd.end) : std::string(1, c);
            corpus.write(lineEnd.name, encode(lines, encoding.iconvName));
            names.push_back(lineEnd.name);
        }
        // The setting is changed before the folder is chosen, so the files are read in it from the
        // start.
        changeSettings([&](class_wnd_main_prefs& p) { p.str_pm_encoding = encoding.code; });
        ASSERT_TRUE(chooseFolder(corpus.path()));
        ASSERT_TRUE(selectFiles(names));
        clearMessages();

        wnd_concord* concord = runMenuAndWait<wnd_concord>("OperationsConcordanceCountsselectedfiles");
        ASSERT_NE(concord, nullptr) << "no concordance window";
        QStringList rows;
        for (int r = 0; r < concord->lb_1->rowCount(); ++r)
            rows << listRow(concord->lb_1, r).join(' ');
        // Ties among the nine words, each with count 3, come in no fixed order, so both sides are
        // sorted before comparing.
        rows.sort();
        // Each word once in each of the three files; none of the header
        // lines' field names or values.
        QStringList expected = {QString::fromUtf8("m\u00e1s 3"),         QString::fromUtf8("s\u00f8ster 3"),
                                QString::fromUtf8("br\u00fbl\u00e9e 3"), QString::fromUtf8("no\u00ebl 3"),
                                QString::fromUtf8("hola 3"),             QString::fromUtf8("qu\u00e9 3"),
                                QString::fromUtf8("s\u00ed 3"),          QString::fromUtf8("\u00a9 3"),
                                QString::fromUtf8("\u00c2me 3")};
        expected.sort();
        EXPECT_EQ(rows.join(" | ").toStdString(), expected.join(" | ").toStdString());
        EXPECT_TRUE(messageLines().isEmpty()) << messageLines().join('\n').toStdString();
        // Closed before the next encoding's run, so every run opens a window of its own.
        concord->close();
    }
}

} // namespace
