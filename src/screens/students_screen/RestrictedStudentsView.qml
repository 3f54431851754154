import QtQuick
import QtQuick.Layouts
import Quillmar

// Stands in place of the pupils list for accounts without the right to read pupil data.
Item {
    id: view
    objectName: "restrictedStudentsView"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(view.width - 48, 480)
        spacing: Theme.spacingL

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "family_restroom"
            size: 72
            color: Theme.palette.primary
        }

        AppText {
            objectName: "restrictedStudentsTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Données personnelles protégées"
            color: Theme.titleText
            textStyle: Theme.headline
            wrapMode: Text.Wrap
        }

        AppText {
            objectName: "restrictedStudentsText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Les données affichées sont limitées au périmètre autorisé pour ce compte."
            color: Theme.mutedText
            textStyle: Theme.lead
            wrapMode: Text.Wrap
        }
    }
}
