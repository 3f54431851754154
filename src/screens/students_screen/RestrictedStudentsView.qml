import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// Stands in place of the pupils list for accounts without the right to read pupil data.
Item {
    id: view
    objectName: "restrictedStudentsView"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(view.width - 48, 480)
        spacing: 12

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "family_restroom"
            size: 72
            color: Theme.palette.primary
        }

        Label {
            objectName: "restrictedStudentsTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Données personnelles protégées"
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }

        Label {
            objectName: "restrictedStudentsText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Les données affichées sont limitées au périmètre autorisé pour ce compte."
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
    }
}
