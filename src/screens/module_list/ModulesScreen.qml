import QtQuick
import QtQuick.Controls
import Quillmar

// The dashboard's last tab: every module the user may open, as tiles laid out for the width
// this page is given. A tap opens the module's screen.
Item {
    id: screen
    objectName: "modulesScreen"

    required property SessionController session

    readonly property var grid: modulesState.layout(width)

    ModulesScreenState {
        id: modulesState
        objectName: "modulesScreenState"
        session: screen.session
    }

    GridView {
        id: tiles
        objectName: "modulesGrid"
        x: screen.grid.sidePadding
        // Half a pixel more than the cells need, so rounding never drops a column.
        width: screen.grid.columns * cellWidth + 0.5
        height: screen.height
        topMargin: screen.grid.topPadding
        bottomMargin: screen.grid.bottomPadding
        cellWidth: screen.grid.tileWidth + screen.grid.gap
        cellHeight: screen.grid.tileHeight + screen.grid.gap
        clip: true
        model: modulesState.tiles

        delegate: EntranceAnimation {
            id: entrance
            required delay
            required property string moduleKey
            required property string title
            required property string subtitle
            required property string iconName
            required property string iconStyle
            width: screen.grid.tileWidth
            height: screen.grid.tileHeight

            ModuleTile {
                moduleKey: entrance.moduleKey
                title: entrance.title
                subtitle: entrance.subtitle
                iconName: entrance.iconName
                iconStyle: entrance.iconStyle
                onClicked: modulesState.open(moduleKey)
            }
        }
    }
}
