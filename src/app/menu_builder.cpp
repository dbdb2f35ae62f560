/*
 * Builds the main window's fixed menus and toolbar from the command table, then fills the same
 * menus with the items of a model built from the base. Fixed items are kept by component name in
 * maps that last as long as the builder; built ones stand in separate lists that build() empties
 * before filling them again. A click on a fixed item goes through runCommand() to the window's
 * registry, a click on a built one to the handler given to setBuiltItemHandler(). Built items take
 * the font size known when they are made, so applyRules() has to run before build() for its size
 * to reach them.
 */
#include "app/menu_builder.h"

#include "app/main_commands.h"
#include "app/main_window.h"
#include "common/messenger.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QToolBar>
#include <QToolButton>

namespace app {

namespace {

// Written by makeBuiltAction() and read back by ReportMenuStyle; an action without this property
// is drawn in the menu's own colours.
const char *const kColorProperty = "itemColor";
// Serves both as the toolbar's icon size and as the canvas size in buttonPicture(), so a report
// button's picture is shown unscaled.
constexpr int kButtonImage = 18;

// Report items keep their own text colour while they are not selected; the selection keeps the
// menu's colours so that the item stays readable.
class ReportMenuStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // Either cast gives null for controls that are not menu items, and those fall through to
        // the base drawing at the end.
        const auto *menu = qobject_cast<const QMenu *>(widget);
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element == CE_MenuItem && menu && item && !(option->state & State_Selected)) {
            // The style option does not say which action it stands for, so the action is found by
            // the middle of the rectangle being drawn.
            const QAction *action = menu->actionAt(option->rect.center());
            const QVariant color = action ? action->property(kColorProperty) : QVariant();
            if (color.isValid()) {
                // The option passed in is const, so the colour goes into a copy; the base style
                // still draws the icon, check mark and shortcut from it.
                QStyleOptionMenuItem colored = *item;
                for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                    colored.palette.setColor(role, color.value<QColor>());
                QProxyStyle::drawControl(element, &colored, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// A glyph of the picture store: a rounded square in the item's own colour with the first letter
// of its caption.
QIcon letterGlyph(const QString &name, const QString &caption)
{
    // The mnemonic mark is dropped first, or "&Журналы" would show "&" instead of "Ж".
    QString letter = caption;
    letter.remove(QLatin1Char('&'));
    letter = letter.trimmed().left(1).toUpper();
    // The remainder is taken before the cast to int, which keeps the hue within 0..359 as
    // fromHsv() requires. The same name gives the same colour in menu and toolbar.
    const QColor color = QColor::fromHsv(int(qHash(name) % 360), 150, 190);
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(color.darker(140));
    // The half-pixel inset puts the one-pixel outline on whole pixels: it covers 0 to 16, the full
    // image, with nothing cut off.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return QIcon(QPixmap::fromImage(image));
}

// A report button's picture: the canvas cut or extended to 18 x 18 (never stretched), the
// colour of its bottom-left pixel transparent everywhere.
QPixmap buttonPicture(const QString &file)
{
    // A missing or unreadable file ends in a null pixmap, which build() takes as the sign to leave
    // the button out.
    QImage source(file);
    if (source.isNull())
        return {};
    // Row height - 1 is the bottom one, as image rows count from the top. This colour also fills
    // the canvas, so the added area is treated like the picture's own background.
    const QRgb transparent = source.pixel(0, source.height() - 1);
    QImage canvas(kButtonImage, kButtonImage, QImage::Format_ARGB32);
    canvas.fill(transparent);
    // The vertical offset is 18 minus the source height: a picture 16 high is drawn from row 2,
    // one 24 high from row -6 and loses its top six rows.
    QPainter p(&canvas);
    // Cut or extended at the top and right, as the bottom-left corner stays in place.
    p.drawImage(QPoint(0, kButtonImage - source.height()), source);
    p.end();
    QPixmap picture = QPixmap::fromImage(canvas);
    picture.setMask(QBitmap::fromImage(canvas.createMaskFromColor(transparent, Qt::MaskInColor)));
    return picture;
}

// For component and handler names, which are plain ASCII. Captions are Cyrillic and must go
// through fromUtf8() instead, or each byte would become a character of its own.
QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

// One style for every menu of the process. A style is not owned by the widgets that use it,
// and menus may be destroyed after the window that built them, so it is never deleted.
static QStyle *reportMenuStyle()
{
    static ReportMenuStyle *style = new ReportMenuStyle;
    return style;
}

// The window is the parent, so the builder goes with it. refreshCommands() comes last because it
// works on the actions the two builders have put into the map; a command registered later enables
// its item at the next refreshCommands().
MenuBuilder::MenuBuilder(MainWindow &main)
    : QObject(&main), main_(main), menuStyle_(reportMenuStyle())
{
    setObjectName(QStringLiteral("MenuBuilder"));
    buildFixedMenus();
    buildToolbar();
    refreshCommands();
}

MenuBuilder::~MenuBuilder() = default;

void MenuBuilder::buildFixedMenus()
{
    QMenuBar *bar = main_.menuBar();
    // Stays null when there is no window menu, and the menus are then appended at the end of the
    // bar.
    QAction *before = nullptr;
    if (auto *windows = main_.findChild<QMenu *>(QStringLiteral("Window1")))
        before = windows->menuAction();
    // Each menu is inserted before the same action, so the menus stand in the order of the calls
    // below.
    auto addMenu = [&](const char *name, const QString &caption) {
        auto *menu = new QMenu(caption, &main_);
        menu->setObjectName(latin(name));
        menu->setStyle(menuStyle_);
        bar->insertMenu(before, menu);
        menus_[latin(name)] = menu;
        return menu;
    };
    addMenu("SprItem", QStringLiteral("Справочники"));
    addMenu("DocItem", QStringLiteral("Документы"));
    addMenu("JurItem", QStringLiteral("&Журналы"));
    addMenu("RasItem", QStringLiteral("&Расчет"));
    addMenu("OtItem", QStringLiteral("&Отчеты"));
    // The service menu may already exist with items of its own; it is then reused where it stands
    // and the fixed commands go in front of those items.
    auto *service = main_.findChild<QMenu *>(QStringLiteral("ServiceMenu"));
    if (!service) {
        service = addMenu("ServiceMenu", QStringLiteral("Сервис"));
    }
    menus_[QStringLiteral("ServiceMenu")] = service;
    // Taken before anything is inserted: putting every command in front of this one action keeps
    // the table's order. When it is null, insertAction() appends, which gives the same order.
    QAction *serviceFirst = service->actions().isEmpty() ? nullptr : service->actions().first();

    for (const MainCommand &c : MainCommands()) {
        // A row without a menu item has its command on the toolbar only.
        if (!c.item)
            continue;
        QMenu *menu = menuFor(int(c.menu));
        auto *action = new QAction(letterGlyph(latin(c.item), QString::fromUtf8(c.caption)),
                                   QString::fromUtf8(c.caption), &main_);
        action->setObjectName(latin(c.item));
        // Only the name is captured. The command is looked up at each click, so one registered or
        // replaced later is the one that runs.
        const QString handler = latin(c.handler);
        connect(action, &QAction::triggered, this, [this, handler] { runCommand(handler); });
        if (menu == service) {
            if (c.separatorBefore)
                service->insertSeparator(serviceFirst);
            service->insertAction(serviceFirst, action);
        } else {
            if (c.separatorBefore)
                menu->addSeparator();
            menu->addAction(action);
        }
        actions_[action->objectName()] = action;
    }
    // Parts the fixed commands from the items that were there before; a menu that was empty needs
    // no such line.
    if (serviceFirst)
        service->insertSeparator(serviceFirst);

    // The reference books built from the base, in their four groups.
    QMenu *books = menus_[QStringLiteral("SprItem")];
    // The groups are registered with the fixed menus, so build() finds them by name and
    // clearBuilt() empties them without deleting them.
    books->addSeparator();
    for (auto [name, caption] :
         {std::pair{"SprMainItem", "Основные"}, std::pair{"SprKlassItem", "Классификаторы"},
          std::pair{"SprKadrItem", "Кадровые"}, std::pair{"SprOtherItem", "Прочие"}}) {
        QMenu *group = books->addMenu(QString::fromUtf8(caption));
        group->setObjectName(latin(name));
        group->setStyle(menuStyle_);
        menus_[latin(name)] = group;
    }
    menus_[QStringLiteral("JurItem")]->addSeparator();
}

// at() throws for a menu that is not registered, so the menus must be in the map before the first
// command is placed.
QMenu *MenuBuilder::menuFor(int which) const
{
    switch (MainMenu(which)) {
    case MainMenu::Books:
        return menus_.at(QStringLiteral("SprItem"));
    case MainMenu::Documents:
        return menus_.at(QStringLiteral("DocItem"));
    case MainMenu::Journals:
        return menus_.at(QStringLiteral("JurItem"));
    case MainMenu::Service:
        break;
    }
    return menus_.at(QStringLiteral("ServiceMenu"));
}

// Walks the layout, not the command table, so the layout alone decides the order. Separators go
// into the action map too, which lets applyRules() show or hide them by name.
void MenuBuilder::buildToolbar()
{
    toolbar_ = new QToolBar(QStringLiteral("Панель"), &main_);
    toolbar_->setObjectName(QStringLiteral("PanelMain"));
    toolbar_->setMovable(false);
    toolbar_->setIconSize(QSize(kButtonImage, kButtonImage));
    main_.addToolBar(Qt::TopToolBarArea, toolbar_);
    for (const char *name : ToolbarLayout()) {
        const QString n = latin(name);
        if (IsToolbarSeparator(n)) {
            QAction *sep = toolbar_->addSeparator();
            sep->setObjectName(n);
            actions_[n] = sep;
            continue;
        }
        for (const MainCommand &c : MainCommands()) {
            if (!c.button || n != latin(c.button))
                continue;
            // The calculator has its menu item in the help menu's services.
            const QString caption =
                c.caption ? QString::fromUtf8(c.caption) : QStringLiteral("Калькулятор");
            // The glyph is made from the menu item's name where there is one, so the button and
            // its item share colour and letter.
            auto *action = new QAction(letterGlyph(latin(c.item ? c.item : c.button), caption),
                                       caption, toolbar_);
            action->setObjectName(n);
            const QString handler = latin(c.handler);
            connect(action, &QAction::triggered, this, [this, handler] { runCommand(handler); });
            toolbar_->addAction(action);
            // button() searches the toolbar's widgets by name, so the widget needs the name as
            // well as its action.
            toolbar_->widgetForAction(action)->setObjectName(n);
            actions_[n] = action;
        }
    }
}

// Checks the precondition before the registry is asked. No employee source, or an employee number
// of 0, counts as no current employee; the refusal is silent when no messenger is set. A handler
// that is not registered does nothing.
void MenuBuilder::runCommand(const QString &handler)
{
    const MainCommand *c = FindMainCommand(handler);
    if (c && c->needsEmployee && (!currentEmployee_ || currentEmployee_() == 0)) {
        if (messenger_)
            messenger_->InfoBox(nullptr, NoEmployeeText());
        return;
    }
    main_.runCommand(handler);
}

// An item is enabled only when its rule allows it and its command is registered; visibility
// follows the rule alone. An item without a rule takes the default ItemState.
void MenuBuilder::refreshCommands()
{
    for (const MainCommand &c : MainCommands()) {
        const bool available = main_.hasCommand(latin(c.handler));
        for (const char *name : {c.item, c.button}) {
            if (!name)
                continue;
            const auto it = actions_.find(latin(name));
            if (it == actions_.end())
                continue;
            const auto rule = rules_.find(latin(name));
            const ItemState state = rule == rules_.end() ? ItemState{} : rule->second;
            it->second->setVisible(state.visible);
            it->second->setEnabled(state.enabled && available);
        }
    }
}

// Replaces the whole earlier rule set. A fixed command missing from the new one falls back to the
// default state, while a menu or separator missing from it keeps the state it had.
void MenuBuilder::applyRules(const std::map<QString, ItemState> &rules, int mainMenuSize)
{
    rules_ = rules;
    mainMenuSize_ = mainMenuSize;
    for (const auto &[name, state] : rules) {
        if (const auto it = menus_.find(name); it != menus_.end()) {
            it->second->menuAction()->setVisible(state.visible);
            it->second->menuAction()->setEnabled(state.enabled);
        } else if (const auto a = actions_.find(name); a != actions_.end()) {
            // Only visibility is set here; enabling also depends on the registry and is left to
            // refreshCommands() below.
            a->second->setVisible(state.visible);
        }
    }
    for (auto &[name, menu] : menus_) {
        QFont f = menu->font();
        f.setPointSize(mainMenuSize);
        menu->setFont(f);
    }
    refreshCommands();
}

// May be called before or after build(): items already built are enabled or disabled again here.
// Separators carry no kind and are passed over, and "empty" placeholders stay disabled.
void MenuBuilder::setBuiltItemHandler(BuiltItemHandler handler, BuiltItemAvailable available)
{
    builtHandler_ = std::move(handler);
    builtAvailable_ = std::move(available);
    for (QAction *a : builtActions_)
        if (a->property("builtKind").isValid() && !a->property("empty").toBool())
            a->setEnabled(builtAvailable(MenuItemKind(a->property("builtKind").toInt()),
                                         a->property("calculation").toBool()));
}

// Without a handler nothing is available; with a handler but no availability check, everything is.
bool MenuBuilder::builtAvailable(MenuItemKind kind, bool calculation) const
{
    return builtHandler_ && (!builtAvailable_ || builtAvailable_(kind, calculation));
}

// Actions go before menus because a submenu owns its actions: deleting the menu first would leave
// dangling pointers in the action list, to be deleted a second time.
void MenuBuilder::clearBuilt()
{
    for (QAction *a : builtActions_)
        delete a;
    builtActions_.clear();
    for (QMenu *m : builtMenus_)
        delete m;
    builtMenus_.clear();
}

QAction *MenuBuilder::makeBuiltAction(QMenu *menu, const MenuNode &node)
{
    if (node.kind == MenuItemKind::Separator) {
        QAction *sep = menu->addSeparator();
        sep->setObjectName(node.name);
        builtActions_.push_back(sep);
        return sep;
    }
    auto *action = new QAction(node.caption, menu);
    action->setObjectName(node.name);
    // A placeholder is only shown: it gets no kind and no connection.
    if (node.kind == MenuItemKind::Empty) {
        action->setProperty("empty", true);
        action->setEnabled(false);
    } else {
        action->setProperty("builtKind", int(node.kind));
        // Every report and calculation item of the menus starts the runner.
        const bool runner = node.kind == MenuItemKind::Report;
        action->setProperty("calculation", runner);
        action->setEnabled(builtAvailable(node.kind, runner));
        // Copied out of the node, so that the click does not depend on the model still being
        // there.
        const MenuItemKind kind = node.kind;
        const int tag = node.tag;
        connect(action, &QAction::triggered, this, [this, kind, tag, runner] {
            if (builtHandler_)
                builtHandler_(kind, tag, runner);
        });
    }
    // The look was copied from the row when the model was built.
    const ItemLook &look = node.look;
    QFont font = menu->font();
    font.setPointSize(mainMenuSize_);
    // The row's own look overrides the menu font, but a size of 0 or an empty font name keeps the
    // menu's. The text colour is set only here: 0x00FF8000 gives red 0, green 128, blue 255.
    if (look.ownFont) {
        font.setBold(look.bold);
        font.setItalic(look.italic);
        font.setUnderline(look.underline);
        font.setStrikeOut(look.strikeOut);
        if (look.size > 0)
            font.setPointSize(look.size);
        if (!look.fontName.isEmpty())
            font.setFamily(look.fontName);
        // Windows colour numbers are 0x00BBGGRR.
        action->setProperty(kColorProperty,
                            QColor(int(look.color & 0xFF), int((look.color >> 8) & 0xFF),
                                   int((look.color >> 16) & 0xFF)));
    }
    action->setFont(font);
    if (look.showIcon && !node.iconPath.isEmpty())
        action->setIcon(QIcon(node.iconPath));
    menu->addAction(action);
    builtActions_.push_back(action);
    return action;
}

// Appends after whatever the menu already holds, so fixed items stay above the built ones.
// Submenus are filled by recursion to any depth.
void MenuBuilder::fillMenu(QMenu *menu, const std::vector<MenuNode> &nodes)
{
    for (const MenuNode &node : nodes) {
        if (node.kind != MenuItemKind::Submenu) {
            makeBuiltAction(menu, node);
            continue;
        }
        auto *sub = new QMenu(node.caption, menu);
        sub->setObjectName(node.name);
        sub->setStyle(menuStyle_);
        QFont f = sub->font();
        f.setPointSize(mainMenuSize_);
        sub->setFont(f);
        if (node.look.showIcon && !node.iconPath.isEmpty())
            sub->setIcon(QIcon(node.iconPath));
        fillMenu(sub, node.children);
        menu->addMenu(sub);
        // Recorded after the recursion, so inner menus stand before the menu that owns them.
        // clearBuilt() deletes in this order; the reverse would delete an inner menu twice.
        builtMenus_.push_back(sub);
    }
}

// Can be run again for a new model, as the previous build is removed first. It sets the visibility
// of the book groups and of the calculation menu itself, over what applyRules() gave them, so the
// later of the two calls decides.
void MenuBuilder::build(const MenuModel &m)
{
    clearBuilt();
    // A group of books shows only when the base has books in it: an empty one would open on
    // nothing.
    for (const auto &[name, books] :
         {std::pair{"SprMainItem", &m.mainBooks}, std::pair{"SprKlassItem", &m.classifierBooks},
          std::pair{"SprKadrItem", &m.hrBooks}, std::pair{"SprOtherItem", &m.otherBooks}}) {
        QMenu *group = menus_.at(latin(name));
        fillMenu(group, *books);
        group->menuAction()->setVisible(!books->empty());
    }
    fillMenu(menus_.at(QStringLiteral("JurItem")), m.journals);
    QMenu *calc = menus_.at(QStringLiteral("RasItem"));
    calc->menuAction()->setVisible(m.calculationVisible);
    fillMenu(calc, m.calculation);
    fillMenu(menus_.at(QStringLiteral("OtItem")), m.reports);

    for (const ToolbarButtonModel &b : m.toolbar) {
        const QPixmap picture = buttonPicture(b.iconPath);
        // Without its picture a button is not placed at all.
        if (picture.isNull())
            continue;
        // Added only once the picture is known to be good, so a button left out leaves no stray
        // separator behind.
        if (b.separatorBefore)
            builtActions_.push_back(toolbar_->addSeparator());
        auto *action = new QAction(QIcon(picture), b.hint, toolbar_);
        action->setObjectName(b.name);
        action->setToolTip(b.hint);
        // The same properties as on menu items, so setBuiltItemHandler() updates these buttons in
        // the same pass. Here the model says whether the button runs a calculation.
        action->setProperty("builtKind", int(MenuItemKind::Report));
        action->setProperty("calculation", b.runsCalculation);
        action->setEnabled(builtAvailable(MenuItemKind::Report, b.runsCalculation));
        const int tag = b.tag;
        const bool calculation = b.runsCalculation;
        connect(action, &QAction::triggered, this, [this, tag, calculation] {
            if (builtHandler_)
                builtHandler_(MenuItemKind::Report, tag, calculation);
        });
        toolbar_->addAction(action);
        if (QWidget *w = toolbar_->widgetForAction(action)) {
            w->setObjectName(b.name);
            w->setCursor(Qt::PointingHandCursor);
        }
        builtActions_.push_back(action);
    }
}

// Fixed actions are found before built ones of the same name; null when there is neither. A built
// action is valid only until the next build() deletes it.
QAction *MenuBuilder::action(const QString &name) const
{
    const auto it = actions_.find(name);
    if (it != actions_.end())
        return it->second;
    for (QAction *a : builtActions_)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Same order and same lifetime as action(): fixed menus first, and a built submenu only lasts
// until the next build().
QMenu *MenuBuilder::menu(const QString &name) const
{
    const auto it = menus_.find(name);
    if (it != menus_.end())
        return it->second;
    for (QMenu *m : builtMenus_)
        if (m->objectName() == name)
            return m;
    return nullptr;
}

QToolButton *MenuBuilder::button(const QString &name) const
{
    return toolbar_->findChild<QToolButton *>(name);
}

// Logging out makes the letter glyph again from the same name and the current caption. Nothing
// happens when there is no such item.
void MenuBuilder::setPasswordGlyph(bool loggedIn)
{
    if (QAction *a = action(QStringLiteral("ParolItem")))
        a->setIcon(loggedIn ? main_.style()->standardIcon(QStyle::SP_DialogApplyButton)
                            : letterGlyph(QStringLiteral("ParolItem"), a->text()));
}

} // namespace app
