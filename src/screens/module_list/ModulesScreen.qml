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
            required property var modelData
            width: screen.grid.tileWidth
            height: screen.grid.tileHeight
            delay: modelData.delay

            ModuleTile {
                moduleKey: entrance.modelData.key
                title: entrance.modelData.title
                subtitle: entrance.modelData.subtitle
                iconName: entrance.modelData.iconName
                iconStyle: entrance.modelData.iconStyle
                onClicked: modulesState.open(moduleKey)
            }
        }
    }
}
