<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>Navigator</source>
        <translation>Navigator</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>Histogramm</translation>
    </message>
    <message>
        <source>Protect Skin Tones</source>
        <translation>Hauttöne schützen</translation>
    </message>
    <message>
        <source>Boost Skin Tones</source>
        <translation>Hauttöne verstärken</translation>
    </message>
    <message>
        <source>Skin Tone Hue</source>
        <translation>Farbton der Hauttöne</translation>
    </message>
    <message>
        <source>Contrast:</source>
        <translation>Kontrast:</translation>
    </message>
    <message>
        <source>Decreases (to the left) or increases (to the right) the contrast of the image.</source>
        <translation>Verringert (nach links) oder erhöht (nach rechts) den Kontrast des Bildes.</translation>
    </message>
    <message>
        <source>Makes the contrast increase eight times as strong.</source>
        <translation>Lässt den Kontrast achtmal so stark ansteigen.</translation>
    </message>
    <message>
        <source>Chroma:</source>
        <translation>Buntheit:</translation>
    </message>
    <message>
        <source>Decreases (to the left) or increases (to the right) the chroma (colorfulness) of the image.</source>
        <translation>Verringert (nach links) oder erhöht (nach rechts) die Buntheit (Farbigkeit) des Bildes.</translation>
    </message>
    <message>
        <source>Makes the chroma increase eight times as strong.</source>
        <translation>Lässt die Buntheit achtmal so stark ansteigen.</translation>
    </message>
    <message>
        <source>Luminance:</source>
        <translation>Helligkeit:</translation>
    </message>
    <message>
        <source>Decreases (to the left) or increases (to the right) the luminance of the image.</source>
        <translation>Verringert (nach links) oder erhöht (nach rechts) die Helligkeit des Bildes.</translation>
    </message>
    <message>
        <source>Makes the luminance change eight times as strong.</source>
        <translation>Lässt die Helligkeit sich achtmal so stark ändern.</translation>
    </message>
    <message>
        <source>Resets the sliders to their default values.</source>
        <translation>Setzt die Schieberegler auf ihre Standardwerte zurück.</translation>
    </message>
    <message>
        <source>External View</source>
        <translation>Externe Ansicht</translation>
    </message>
    <message>
        <source>Presets:</source>
        <translation>Presets:</translation>
    </message>
    <message>
        <source>Enter a name for a preset here and use the save button to save it. Click the arrow to select saved presets.</source>
        <translation>Geben Sie hier einen Namen für ein Preset ein und speichern Sie es mit dem Speichern-Knopf. Klicken Sie auf den Pfeil, um gespeicherte Presets auszuwählen.</translation>
    </message>
    <message>
        <source>Saves a preset with the name entered into the combo box. Names must be unique.</source>
        <translation>Speichert ein Preset unter dem im Auswahlfeld eingegebenen Namen. Namen müssen eindeutig sein.</translation>
    </message>
    <message>
        <source>Deletes the currently selected preset.</source>
        <translation>Löscht das gerade ausgewählte Preset.</translation>
    </message>
    <message>
        <source>Could not save preset</source>
        <translation>Preset konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>The preset %1 could not be written to %2.</source>
        <translation>Das Preset %1 konnte nicht nach %2 geschrieben werden.</translation>
    </message>
    <message>
        <source>Preset migration error</source>
        <translation>Fehler beim Übernehmen der Presets</translation>
    </message>
    <message>
        <source>Only %1 of %2 presets could be mirgrated!
Please check in %3 which presets were migrated correctly.</source>
        <translation>Nur %1 von %2 Presets konnten übernommen werden!
Bitte prüfen Sie in %3, welche Presets richtig übernommen wurden.</translation>
    </message>
    <message>
        <source>No name given</source>
        <translation>Kein Name angegeben</translation>
    </message>
    <message>
        <source>No name given. Enter a name for the preset.</source>
        <translation>Kein Name angegeben. Geben Sie einen Namen für das Preset ein.</translation>
    </message>
    <message>
        <source>Nothing to save</source>
        <translation>Nichts zu speichern</translation>
    </message>
    <message>
        <source>There are no points in the Huvola.</source>
        <translation>Es gibt keine Punkte im Huvola.</translation>
    </message>
    <message>
        <source>Name exists already</source>
        <translation>Name existiert bereits</translation>
    </message>
    <message>
        <source>A preset with that name exists already, the names must be unique.</source>
        <translation>Ein Preset mit diesem Namen existiert bereits, die Namen müssen eindeutig sein.</translation>
    </message>
    <message>
        <source>Nothing to delete</source>
        <translation>Nichts zu löschen</translation>
    </message>
    <message>
        <source>Nothing selected. Select a preset or enter its name to delete it.</source>
        <translation>Nichts ausgewählt. Wählen Sie ein Preset aus oder geben Sie seinen Namen ein, um es zu löschen.</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>Could not save image</source>
        <translation>Bild konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>The image could not be saved to %1.
You may not have permission to write to that folder, or the disk may be full.</source>
        <translation>Das Bild konnte nicht unter %1 gespeichert werden.
Möglicherweise fehlt die Berechtigung, in diesen Ordner zu schreiben, oder der Datenträger ist voll.</translation>
    </message>
</context>
<context>
    <name>dialog_saving</name>
    <message>
        <source>Saving...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Saving... please wait...</source>
        <translation>Speichern... bitte warten...</translation>
    </message>
</context>
</TS>
