// A zip run shown in the progress sink: the gauge follows the archive's percentage, the file in
// hand reaches the status line, and the sink's cancel stops the run with nothing written.
#include "data/base_files/zip_progress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ZipProgressFor, GaugeFollowsTheArchiveAndTheSinkCancels)
{
    QTemporaryDir dir;
    for (const char *name : {"dbf/a.dbf", "dbf/b.dbf"}) {
        QDir().mkpath(dir.filePath(QStringLiteral("dbf")));
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 20000; ++i)
            f.write(QByteArray::number(i * 7919 % 10007).append(';'));
    }
    const common::ProgressTexts texts{QStringLiteral("Архивирование данных"),
                                      QStringLiteral("ARC\\20250131.zip"),
                                      QStringLiteral("Упаковываем данные..."),
                                      {}};
    common::RecordingProgress sink;
    QStringList items;
    platform::ZipWriteOptions options;
    options.progress = data::ZipProgressFor(
        &sink, texts, [&items](const QString &item) { items << item; }, true);
    const QString zip = dir.filePath(QStringLiteral("out.zip"));
    ASSERT_EQ(
        platform::WriteZipFromMasks(zip, dir.path(), {{QStringLiteral("dbf\\*.dbf")}}, options),
        QString());
    ASSERT_EQ(sink.runs.size(), 1u);
    EXPECT_EQ(sink.runs[0].texts, texts);
    EXPECT_EQ(sink.runs[0].maxima, std::vector<int>({100}));
    EXPECT_EQ(sink.runs[0].positions.back(), 100);
    EXPECT_TRUE(sink.runs[0].cancelAllowed);
    EXPECT_TRUE(sink.runs[0].ended);
    EXPECT_TRUE(items.contains(QStringLiteral("dbf/b.dbf")));

    sink.cancelAtPosition = 50;
    const QString cancelled =
        platform::WriteZipFromMasks(dir.filePath(QStringLiteral("cancelled.zip")), dir.path(),
                                    {{QStringLiteral("dbf\\*.dbf")}}, options);
    EXPECT_TRUE(cancelled.contains(QStringLiteral("прервано"))) << cancelled.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cancelled.zip"))));
    EXPECT_TRUE(sink.runs.back().ended);
}
