import QtQuick

// Validates or resets every LabeledTextField inside it, however deeply nested.
Item {
    id: group

    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height

    // Every visible field is validated, so that all their messages show at once.
    function validate() {
        var fields = group.fields()
        var valid = true
        for (var i = 0; i < fields.length; ++i) {
            if (fields[i].visible && !fields[i].validate())
                valid = false
        }
        return valid
    }

    function reset() {
        var fields = group.fields()
        for (var i = 0; i < fields.length; ++i)
            fields[i].reset()
    }

    function fields() {
        var found = []
        collect(group, found)
        return found
    }

    function collect(item, found) {
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (child.labeledTextField === true)
                found.push(child)
            else
                collect(child, found)
        }
    }
}
