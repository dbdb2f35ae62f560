// Qt's own texts in Russian: the standard buttons, the context menu of a text field and the file
// dialog, as the program shows them once it has loaded Qt's translations.
#include "../test_app.h"

#include "app/startup/qt_translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (const QAction *a : actions)
        if (!a->isSeparator())
            out.append(a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0));
    return out;
}

} // namespace

TEST(QtTranslations, QtsOwnButtonsMenusAndDialogsAreRussian)
{
    ASSERT_TRUE(app::LoadQtTranslations(testApp()));

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));

    QLineEdit edit(QStringLiteral("текст"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QStringList items = texts(menu->actions());
    EXPECT_TRUE(items.contains(QStringLiteral("Копировать"))) << items.join(u'|').toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("Вставить"))) << items.join(u'|').toStdString();

    QFileDialog dialog(nullptr, QStringLiteral("Выбор каталога информационной базы"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList shown;
    for (const QAbstractButton *b : dialog.findChildren<QAbstractButton *>())
        if (!b->text().isEmpty())
            shown.append(b->text().remove(QLatin1Char('&')));
    for (const QLabel *l : dialog.findChildren<QLabel *>())
        if (!l->text().isEmpty())
            shown.append(l->text().remove(QLatin1Char('&')));
    ASSERT_FALSE(shown.isEmpty());
    // The kind of a folder in the dialog's list, which Qt's own catalogue lacks.
    shown.append(QFileIconProvider().type(QFileInfo(QDir::tempPath())));
    EXPECT_EQ(shown.back(), QStringLiteral("Папка"));
    for (const QString &text : shown) {
        // Every word of the dialog is Russian: no Latin letter anywhere.
        const bool latin = std::any_of(text.begin(), text.end(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        });
        EXPECT_FALSE(latin) << text.toStdString();
    }
}
