import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// What stands above the pupils: the count with the writers' actions, the search field, the class
// filter, the last load's error, the spinner or the empty text, and the table's column titles.
Item {
    id: header

    required property StudentsScreenState listState
    property real viewWidth: width
    property int sidePadding: 16
    property bool tableShown: false

    implicitHeight: top.y + top.implicitHeight + 14 + (tableShown ? columns.implicitHeight : 0)

    // Every load reads the field as it stands, whether or not it was submitted.
    Binding {
        target: header.listState
        property: "searchText"
        value: searchField.text
    }

    ColumnLayout {
        id: top
        x: header.sidePadding
        y: 16
        width: header.viewWidth - 2 * header.sidePadding
        spacing: Theme.spacingXL

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS

            AppText {
                objectName: "studentsCount"
                Layout.fillWidth: true
                text: header.listState.countText
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }

            ToolButton {
                objectName: "studentsJournalButton"
                visible: header.listState.canWrite
                ToolTip.visible: hovered
                ToolTip.text: "Suivi des inscriptions hors ligne"
                Accessible.name: ToolTip.text
                contentItem: MaterialIcon {
                    name: "sync_problem"
                    iconStyle: "outlined"
                    color: Theme.palette.primary
                }
                onClicked: header.listState.openRegistrationJournal()
            }

            Button {
                id: addButton
                objectName: "studentsAddButton"
                visible: header.listState.canWrite
                text: "Ajouter"
                highlighted: true
                contentItem: Row {
                    spacing: Theme.spacingS
                    MaterialIcon { name: "person_add"; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        text: addButton.text
                        color: "white"
                        font.weight: Font.DemiBold
                        anchors.verticalCenter: parent.verticalCenter
                        // Read out as the name of the button it draws.
                        Accessible.ignored: true
                    }
                }
                onClicked: header.listState.createStudent()
            }
        }

        LabeledTextField {
            id: searchField
            objectName: "studentsSearch"
            Layout.fillWidth: true
            hint: "Nom ou matricule"
            leadingIcon: "search"
            onSubmitted: header.listState.load(1)
            trailingItem: Component {
                ToolButton {
                    objectName: "studentsSearchButton"
                    Accessible.name: "Rechercher"
                    contentItem: MaterialIcon { name: "arrow_forward"; color: Theme.palette.primary }
                    onClicked: header.listState.load(1)
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXS

            AppText {
                id: classFilterLabel
                text: "Filtrer par classe"
                textStyle: Theme.label
                color: Theme.titleText
                // Read out as the name of the choice below.
                Accessible.ignored: true
            }

            ComboBox {
                objectName: "studentsClassFilter"
                Layout.fillWidth: true
                // Named by its label; the class it shows is its value.
                Accessible.name: classFilterLabel.text
                model: header.listState.classOptions
                textRole: "label"
                currentIndex: header.listState.classFilterIndex
                onActivated: index => header.listState.chooseClass(index)
            }
        }

        Label {
            objectName: "studentsError"
            Layout.fillWidth: true
            visible: header.listState.error !== ""
            text: header.listState.error
            wrapMode: Text.Wrap
            color: Theme.scheme.error
        }

        Item {
            visible: header.listState.content === "spinner"
            Layout.fillWidth: true
            implicitHeight: 120

            CircularProgress {
                objectName: "studentsSpinner"
                anchors.centerIn: parent
                width: 40
                height: 40
                color: Theme.palette.primary
            }
        }

        AppText {
            objectName: "studentsEmpty"
            visible: header.listState.content === "empty"
            Layout.fillWidth: true
            Layout.topMargin: 32
            horizontalAlignment: Text.AlignHCenter
            text: "Aucun élève trouvé."
            color: Theme.mutedText
            textStyle: Theme.lead
        }
    }

    StudentTableHeader {
        id: columns
        visible: header.tableShown
        x: header.sidePadding
        y: top.y + top.implicitHeight + 14
        width: header.width - 2 * header.sidePadding
    }
}
