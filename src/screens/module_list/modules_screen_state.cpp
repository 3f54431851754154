/*
 * Keeps the grid's tile rows for the user of the linked session and rebuilds them each time
 * tilesChanged fires. It also reports the grid's measures to QML for a given width and pushes a
 * module's screen. The constructor connects tilesChanged to updateTiles, so both setSession and
 * the session link refresh the tiles just by emitting that signal. The first updateTiles runs
 * before any session is set, so it passes an empty role list.
 */
#include "screens/module_list/modules_screen_state.h"

#include "controllers/session_controller.h"
#include "screens/common/screen_components.h"
#include "screens/common/session_link.h"
#include "screens/module_list/modules_grid.h"
#include "services/detached_task.h"

ModulesScreenState::ModulesScreenState(QObject *parent) : QObject(parent), m_tiles(new TypedRowModel<TileRow>(this))
{
    connect(this, &ModulesScreenState::tilesChanged, this, &ModulesScreenState::updateTiles);
    updateTiles();
}

void ModulesScreenState::setSession(SessionController *session)
{
    // When relinkSession returns false, neither signal below is emitted.
    if (!screens::relinkSession(m_session, m_sessionConnection, session, this, &ModulesScreenState::tilesChanged))
        return;
    emit sessionChanged();
    emit tilesChanged();
}

void ModulesScreenState::updateTiles()
{
    // Without a session or without a signed-in user, tilesFor gets an empty role list.
    const std::optional<ApiUser> user = m_session ? m_session->user() : std::nullopt;
    const QList<MvpModule> modules = ModulesGrid::tilesFor(user ? user->roles : QStringList());
    QList<TileRow> tiles;
    tiles.reserve(modules.size());
    for (qsizetype i = 0; i < modules.size(); ++i) {
        const MvpModule &module = modules.at(i);
        // The delay follows the tile's position in the filtered list, not its position in the
        // whole catalogue.
        tiles.append({module.key, module.title, module.subtitle, module.icon.name,
                      ModulesGrid::iconStyleName(module.icon.style), ModulesGrid::entranceDelay(static_cast<int>(i))});
    }
    m_tiles->setRows(std::move(tiles));
}

QVariantMap ModulesScreenState::layout(double width) const
{
    const ModulesGrid::Layout grid = ModulesGrid::layoutFor(width);
    const QSizeF tile = ModulesGrid::tileSize(width);
    return {
        {QStringLiteral("columns"), grid.columns},
        {QStringLiteral("aspect"), grid.aspect},
        {QStringLiteral("sidePadding"), grid.sidePadding},
        {QStringLiteral("topPadding"), grid.topPadding},
        {QStringLiteral("bottomPadding"), grid.bottomPadding},
        {QStringLiteral("gap"), grid.gap},
        {QStringLiteral("tileWidth"), tile.width()},
        {QStringLiteral("tileHeight"), tile.height()},
    };
}

void ModulesScreenState::open(const QString &key)
{
    // Nothing is pushed without a session, because the pushed screen is handed the session as a
    // property.
    if (!m_session)
        return;
    quillmar::startDetached(doOpen(key));
}

QCoro::Task<> ModulesScreenState::doOpen(QString key)
{
    const ScreenRoute route = ModulesGrid::routeFor(key);
    QVariantMap properties = route.properties;
    // The route's properties are copied and the session is added to the copy. Dedicated screens
    // get no properties from routeFor, yet they still receive the session this way.
    properties.insert(QStringLiteral("session"), QVariant::fromValue(m_session.data()));
    // The page's result, if any, is not read: nothing here depends on how it closes.
    co_await screens::push(this, route.typeName, std::move(properties));
}
