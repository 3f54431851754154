import QtQuick
import Quillmar

// Fixed presentation figures of the story panel, not data.
Rectangle {
    id: preview

    radius: 22
    color: "#1AFFFFFF"
    border.color: "#26FFFFFF"
    implicitHeight: content.implicitHeight + 36

    Column {
        id: content
        x: 18
        y: 18
        width: preview.width - 36
        spacing: Theme.spacing2XL

        Row {
            spacing: 36

            PreviewMetric {
                icon: "groups"
                figure: "1 248"
                label: "Élèves suivis"
            }

            PreviewMetric {
                icon: "how_to_reg"
                figure: "96%"
                label: "Présences saisies"
            }
        }

        Row {
            width: parent.width
            spacing: Theme.spacingS

            MaterialIcon {
                name: "bolt"
                size: 20
                color: Theme.brandGold
            }

            AppText {
                width: parent.width - 28
                text: "Synchronisation instantanée entre le web, le mobile et le desktop"
                color: "white"
                textStyle: Theme.caption
                wrapMode: Text.WordWrap
            }
        }
    }
}
