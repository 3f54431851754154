import QtQuick
import Quillmar

// The title of a network dialog.
DialogHeading {
    objectName: "transportDialogTitle"
    font.weight: Font.Normal
}
