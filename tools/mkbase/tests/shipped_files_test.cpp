// The files the base ships beside its tables: copied into the written base byte for byte, under
// the folders the base names, found where the base's own rows point, and each one readable by
// what reads it (templates and descriptions as documents, pictures as images).
#include "base_writer.h"
#include "test_files.h"

#include "common/key_value.h"
#include "common/paths.h"
#include "richtext/document_io.h"

#include <QFileInfo>
#include <QImage>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;

namespace {

using mkbase::valueOf;
using mkbasetest::baseSource;
using mkbasetest::filesUnder;
using mkbasetest::TempDir;

// The empty base, written once for the tests of this program.
const fs::path &writtenBase()
{
    static TempDir dir;
    static const fs::path base = [] {
        const fs::path out = dir.path() / "base";
        mkbase::writeBase(baseSource(), out);
        return out;
    }();
    return base;
}

QString qpath(const fs::path &p)
{
    return QString::fromStdString(p.string());
}

// The file a path stored in the base (with '\') names, found as the program finds it.
bool storedFileExists(const QString &stored)
{
    const common::ResolvedPath r = common::ResolveStoredPath(qpath(writtenBase()), stored);
    return r.ok && QFileInfo(r.path).isFile();
}

} // namespace

TEST(ShippedFiles, CopiedAsTheyAreUnderTheBasesFolders)
{
    ASSERT_FALSE(baseSource().files.empty());
    const auto written = filesUnder(writtenBase());
    std::set<std::string> folders;
    for (const mkbase::ShippedFile &f : baseSource().files) {
        SCOPED_TRACE(f.path);
        ASSERT_TRUE(written.count(f.path));
        EXPECT_EQ(written.at(f.path), mkbase::readSourceFile(f.source));
        folders.insert(f.path.substr(0, f.path.find('/')));
    }
    EXPECT_EQ(folders, (std::set<std::string>{"Ico", "Sablon"}));
}

// The description of every object of the catalogue (the object editor reads
// Sablon\<kind>.rtf, HR orders under the kind KADRS) and every file a report or algorithm
// names in its templates and menu picture.
TEST(ShippedFiles, EveryPathTheBaseNamesHasItsFile)
{
    std::set<QString> kinds;
    for (const auto &r : baseSource().find("DBF", "SYSFILE")->rows) {
        const std::string type = valueOf(r, "TYPE");
        kinds.insert(QString::fromStdString(type == "KADRS" ? "KADRS" : valueOf(r, "IMREC")));
    }
    for (const QString &kind : kinds)
        EXPECT_TRUE(storedFileExists(QStringLiteral("Sablon\\") + kind + QStringLiteral(".rtf")))
            << kind.toStdString();

    int named = 0;
    for (const auto &r : baseSource().find("DBF", "MASSOT")->rows) {
        const QString zag = QString::fromStdString(valueOf(r, "ZAG"));
        for (const char *key :
             {"MaskTitle", "MaskMain", "MaskFooter", "MaskHeading", "MaskSumSheet", "MaskIco"}) {
            const QString file = common::GetKeyValue(zag, QLatin1String(key)).trimmed();
            if (file.isEmpty())
                continue;
            ++named;
            EXPECT_TRUE(storedFileExists(file)) << valueOf(r, "NAMEOT") << ": " << key;
        }
    }
    EXPECT_GE(named, 2); // the menu pictures of the main calculation and the advance
}

TEST(ShippedFiles, EachReadsAsWhatItIs)
{
    for (const mkbase::ShippedFile &f : baseSource().files) {
        SCOPED_TRACE(f.path);
        const QString path = qpath(writtenBase() / f.path);
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("rtf") || suffix == QLatin1String("rvf")) {
            richtext::Document doc;
            QString error;
            ASSERT_TRUE(richtext::loadDocumentFile(path, doc, &error)) << error.toStdString();
            EXPECT_FALSE(doc.textDocument()->toPlainText().trimmed().isEmpty());
        } else if (suffix == QLatin1String("bmp")) {
            const QImage image(path);
            EXPECT_EQ(image.size(), QSize(16, 16));
        } else if (suffix == QLatin1String("xlsx")) {
            const std::string bytes = mkbase::readSourceFile(f.source);
            EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
            EXPECT_NE(bytes.find("xl/worksheets/sheet1.xml"), std::string::npos);
        } else {
            ADD_FAILURE() << "a file of a kind nothing reads";
        }
    }
    // A template's markers are whole words a report replaces.
    richtext::Document order;
    QString error;
    ASSERT_TRUE(richtext::loadDocumentFile(qpath(writtenBase() / "Sablon/Prikaz_priem.rtf"), order,
                                           &error));
    const QString text = order.textDocument()->toPlainText();
    for (const char *marker : {"НОМЕР", "ФИО", "ПОДРАЗДЕЛЕНИЕ", "ДОЛЖНОСТЬ", "ОКЛАД"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(marker))) << marker;
}
