import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// Gives the controls inside it the application's theme: light Material in the role's colours,
// the page background and the Roboto family.
Control {
    id: root

    default property alias content: holder.data

    padding: 0
    Material.theme: Material.Light
    Material.primary: Theme.palette.primary
    Material.accent: Theme.palette.primary
    Material.background: Theme.pageBackground
    Material.foreground: Theme.scheme.onSurface
    font.family: Theme.fontFamily

    // Dialogs, sheets and menus opened in the window's overlay are not inside this item: their
    // controls take the style from the window, which would otherwise keep the toolkit's own
    // accent.
    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "Material.primary"
        value: Theme.palette.primary
    }
    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "Material.accent"
        value: Theme.palette.primary
    }

    background: Rectangle {
        color: Theme.pageBackground
    }
    contentItem: Item { // qmllint disable deferred-property-id
        id: holder
    }
}
