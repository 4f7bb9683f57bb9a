<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
    <context>
        <name>kv::hcl_lut_cone</name>
        <message>
            <source>Sets the influence radius of the selected point.</source>
            <translation>Legt den Einflussradius des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Sets the hue of the selected point's target color.</source>
            <translation>Legt den Farbton der Zielfarbe des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Sets the chroma of the selected point's target color.</source>
            <translation>Legt die Buntheit der Zielfarbe des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Sets the luminance of the selected point's target color.</source>
            <translation>Legt die Helligkeit der Zielfarbe des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Sets the hue of the selected point's source color.</source>
            <translation>Legt den Farbton der Quellfarbe des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Sets the chroma of the selected point's source color.</source>
            <translation>Legt die Buntheit der Quellfarbe des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Sets the luminance of the selected point's source color.</source>
            <translation>Legt die Helligkeit der Quellfarbe des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Create a new point by picking a color.</source>
            <translation>Einen neuen Punkt durch Aufnehmen einer Farbe anlegen.</translation>
        </message>
        <message>
            <source>Adds points for a 2 way color correction (other points are kept).</source>
            <translation>Fügt Punkte für eine 2-Wege-Farbkorrektur hinzu (andere Punkte bleiben erhalten).</translation>
        </message>
        <message>
            <source>Adds points for a 3 way color correction (other points are kept).</source>
            <translation>Fügt Punkte für eine 3-Wege-Farbkorrektur hinzu (andere Punkte bleiben erhalten).</translation>
        </message>
        <message>
            <source>Undo the last change to the cone.</source>
            <translation>Die letzte Änderung am Kegel rückgängig machen.</translation>
        </message>
        <message>
            <source>Redo the last undone change to the cone.</source>
            <translation>Die zuletzt rückgängig gemachte Änderung am Kegel wiederherstellen.</translation>
        </message>
        <message>
            <source>Select a new source color by picking a color.</source>
            <translation>Eine neue Quellfarbe durch Aufnehmen einer Farbe wählen.</translation>
        </message>
        <message>
            <source>Select a new source color with a color dialog.</source>
            <translation>Eine neue Quellfarbe mit einem Farbdialog wählen.</translation>
        </message>
        <message>
            <source>Select a new target color by picking a color.</source>
            <translation>Eine neue Zielfarbe durch Aufnehmen einer Farbe wählen.</translation>
        </message>
        <message>
            <source>Select a new target color with a color dialog.</source>
            <translation>Eine neue Zielfarbe mit einem Farbdialog wählen.</translation>
        </message>
        <message>
            <source>Shows all colors affected by the selected point.</source>
            <translation>Zeigt alle Farben, auf die der ausgewählte Punkt wirkt.</translation>
        </message>
        <message>
            <source>Disables the selected point.</source>
            <translation>Schaltet den ausgewählten Punkt ab.</translation>
        </message>
        <message>
            <source>Sets this point to have an automatic radius that goes up to the nearest other point.</source>
            <translation>Gibt diesem Punkt einen automatischen Radius, der bis zum nächsten anderen Punkt reicht.</translation>
        </message>
        <message>
            <source>Deletes the selected point.</source>
            <translation>Löscht den ausgewählten Punkt.</translation>
        </message>
        <message>
            <source>Sets all points to have an automatic radius that goes up to the nearest other point.</source>
            <translation>Gibt allen Punkten einen automatischen Radius, der bis zum nächsten anderen Punkt reicht.</translation>
        </message>
        <message>
            <source>Deletes all points.</source>
            <translation>Löscht alle Punkte.</translation>
        </message>
        <message>
            <source>Sets the falloff type of this point to smooth/linear (default).</source>
            <translation>Setzt den Abfall dieses Punkts auf weich/linear (Standard).</translation>
        </message>
        <message>
            <source>Sets the falloff type of this point to strong.</source>
            <translation>Setzt den Abfall dieses Punkts auf stark.</translation>
        </message>
        <message>
            <source>Sets the falloff type of this point to steep.</source>
            <translation>Setzt den Abfall dieses Punkts auf steil.</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Quelle</translation>
        </message>
        <message>
            <source>H</source>
            <translation>H</translation>
        </message>
        <message>
            <source>C</source>
            <translation>C</translation>
        </message>
        <message>
            <source>L</source>
            <translation>L</translation>
        </message>
        <message>
            <source>Radius:</source>
            <translation>Radius:</translation>
        </message>
        <message>
            <source>Target</source>
            <translation>Ziel</translation>
        </message>
    </context>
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
            <source>Highlights all completely black (0,0,0) and white (255,255,255) pixels with a red hatching
and when at least one color channel is 0 or 255 with a red-green-blue hatching.</source>
            <translation>Markiert alle völlig schwarzen (0,0,0) und weißen (255,255,255) Pixel mit einer roten Schraffur
und Pixel mit mindestens einem Farbkanal bei 0 oder 255 mit einer rot-grün-blauen Schraffur.</translation>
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
        <message>
            <source>Saved without metadata</source>
            <translation>Ohne Metadaten gespeichert</translation>
        </message>
        <message>
            <source>The image was saved to %1, but its metadata could not be written into it.
The disk may be full, or the file type may not hold metadata.</source>
            <translation>Das Bild wurde unter %1 gespeichert, seine Metadaten konnten aber nicht hineingeschrieben werden.
Möglicherweise ist der Datenträger voll, oder der Dateityp nimmt keine Metadaten auf.</translation>
        </message>
        <message>
            <source>Show settings dialog</source>
            <translation>Einstellungen anzeigen</translation>
        </message>
        <message>
            <source>To LUT</source>
            <translation>Als LUT</translation>
        </message>
        <message>
            <source>Export the current look as a 3D LUT</source>
            <translation>Den aktuellen Look als 3D-LUT exportieren</translation>
        </message>
        <message>
            <source>To OX</source>
            <translation>Als OX</translation>
        </message>
        <message>
            <source>Export the current look to the Ombrifex format</source>
            <translation>Den aktuellen Look im Ombrifex-Format exportieren</translation>
        </message>
        <message>
            <source>Show information about this program</source>
            <translation>Informationen über dieses Programm anzeigen</translation>
        </message>
        <message>
            <source>Display the help page for this program</source>
            <translation>Die Hilfeseite dieses Programms anzeigen</translation>
        </message>
        <message>
            <source>Export as</source>
            <translation>Exportieren als</translation>
        </message>
        <message>
            <source>Could not export filter as Lut</source>
            <translation>Filter konnte nicht als LUT exportiert werden</translation>
        </message>
        <message>
            <source>Could not export filter %1 as LUT of type %2. You may not have permission to write to that directory.</source>
            <translation>Der Filter %1 konnte nicht als LUT vom Typ %2 exportiert werden. Möglicherweise fehlt die Berechtigung, in diesen Ordner zu schreiben.</translation>
        </message>
        <message>
            <source>Please select a filename to save your new filter</source>
            <translation>Bitte wählen Sie einen Dateinamen für Ihren neuen Filter</translation>
        </message>
        <message>
            <source>Exporting filter...</source>
            <translation>Filter wird exportiert...</translation>
        </message>
        <message>
            <source>Saving filter...</source>
            <translation>Filter wird gespeichert...</translation>
        </message>
        <message>
            <source>Could not export filter</source>
            <translation>Filter konnte nicht exportiert werden</translation>
        </message>
        <message>
            <source>Could not write the filter image %1.
You may not have permission to write to that directory.</source>
            <translation>Das Filterbild %1 konnte nicht geschrieben werden.
Möglicherweise fehlt die Berechtigung, in diesen Ordner zu schreiben.</translation>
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
    <context>
        <name>dialog_settings</name>
        <message>
            <source>Settings</source>
            <translation>Einstellungen</translation>
        </message>
        <message>
            <source>JPEG Quality:</source>
            <translation>JPEG-Qualität:</translation>
        </message>
        <message>
            <source>LUT Author:</source>
            <translation>LUT-Autor:</translation>
        </message>
        <message>
            <source>Some color profiles are not compatible with all output formats.
In this case another color profile must be used. Use:</source>
            <translation>Manche Farbprofile sind nicht mit allen Ausgabeformaten verträglich.
In diesem Fall muss ein anderes Farbprofil verwendet werden. Verwende:</translation>
        </message>
        <message>
            <source>Language:</source>
            <translation>Sprache:</translation>
        </message>
        <message>
            <source>Invalid JPEG Quality Setting</source>
            <translation>Ungültige JPEG-Qualität</translation>
        </message>
        <message>
            <source>JPEG Quality Setting not recognized.
Enter a number between 1 and 100.</source>
            <translation>Die JPEG-Qualität wurde nicht erkannt.
Geben Sie eine Zahl zwischen 1 und 100 ein.</translation>
        </message>
    </context>
    <context>
        <name>hcl_lut_cone</name>
        <message>
            <source>Sets the influence radius of the selected point.</source>
            <translation>Legt den Einflussradius des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Sets the hue of the selected point's target color.</source>
            <translation>Legt den Farbton der Zielfarbe des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Sets the chroma of the selected point's target color.</source>
            <translation>Legt die Buntheit der Zielfarbe des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Sets the luminance of the selected point's target color.</source>
            <translation>Legt die Helligkeit der Zielfarbe des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Sets the hue of the selected point's source color.</source>
            <translation>Legt den Farbton der Quellfarbe des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Sets the chroma of the selected point's source color.</source>
            <translation>Legt die Buntheit der Quellfarbe des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Sets the luminance of the selected point's source color.</source>
            <translation>Legt die Helligkeit der Quellfarbe des ausgewählten Punkts fest.</translation>
        </message>
        <message>
            <source>Create a new point by picking a color.</source>
            <translation>Einen neuen Punkt durch Aufnehmen einer Farbe anlegen.</translation>
        </message>
        <message>
            <source>Adds points for a 2 way color correction (other points are kept).</source>
            <translation>Fügt Punkte für eine 2-Wege-Farbkorrektur hinzu (andere Punkte bleiben erhalten).</translation>
        </message>
        <message>
            <source>Adds points for a 3 way color correction (other points are kept).</source>
            <translation>Fügt Punkte für eine 3-Wege-Farbkorrektur hinzu (andere Punkte bleiben erhalten).</translation>
        </message>
        <message>
            <source>Undo the last change to the cone.</source>
            <translation>Die letzte Änderung am Kegel rückgängig machen.</translation>
        </message>
        <message>
            <source>Redo the last undone change to the cone.</source>
            <translation>Die zuletzt rückgängig gemachte Änderung am Kegel wiederherstellen.</translation>
        </message>
        <message>
            <source>Select a new source color by picking a color.</source>
            <translation>Eine neue Quellfarbe durch Aufnehmen einer Farbe wählen.</translation>
        </message>
        <message>
            <source>Select a new source color with a color dialog.</source>
            <translation>Eine neue Quellfarbe mit einem Farbdialog wählen.</translation>
        </message>
        <message>
            <source>Select a new target color by picking a color.</source>
            <translation>Eine neue Zielfarbe durch Aufnehmen einer Farbe wählen.</translation>
        </message>
        <message>
            <source>Select a new target color with a color dialog.</source>
            <translation>Eine neue Zielfarbe mit einem Farbdialog wählen.</translation>
        </message>
        <message>
            <source>Shows all colors affected by the selected point.</source>
            <translation>Zeigt alle Farben, auf die der ausgewählte Punkt wirkt.</translation>
        </message>
        <message>
            <source>Disables the selected point.</source>
            <translation>Schaltet den ausgewählten Punkt ab.</translation>
        </message>
        <message>
            <source>Sets this point to have an automatic radius that goes up to the nearest other point.</source>
            <translation>Gibt diesem Punkt einen automatischen Radius, der bis zum nächsten anderen Punkt reicht.</translation>
        </message>
        <message>
            <source>Deletes the selected point.</source>
            <translation>Löscht den ausgewählten Punkt.</translation>
        </message>
        <message>
            <source>Sets all points to have an automatic radius that goes up to the nearest other point.</source>
            <translation>Gibt allen Punkten einen automatischen Radius, der bis zum nächsten anderen Punkt reicht.</translation>
        </message>
        <message>
            <source>Deletes all points.</source>
            <translation>Löscht alle Punkte.</translation>
        </message>
        <message>
            <source>Sets the falloff type of this point to smooth/linear (default).</source>
            <translation>Setzt den Abfall dieses Punkts auf weich/linear (Standard).</translation>
        </message>
        <message>
            <source>Sets the falloff type of this point to strong.</source>
            <translation>Setzt den Abfall dieses Punkts auf stark.</translation>
        </message>
        <message>
            <source>Sets the falloff type of this point to steep.</source>
            <translation>Setzt den Abfall dieses Punkts auf steil.</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Quelle</translation>
        </message>
        <message>
            <source>H</source>
            <translation>H</translation>
        </message>
        <message>
            <source>C</source>
            <translation>C</translation>
        </message>
        <message>
            <source>L</source>
            <translation>L</translation>
        </message>
        <message>
            <source>Radius:</source>
            <translation>Radius:</translation>
        </message>
        <message>
            <source>Target</source>
            <translation>Ziel</translation>
        </message>
    </context>
    <context>
        <name>kv</name>
        <message>
            <source>Highlights all completely black (0,0,0) and white (255,255,255) pixels with a red hatching
and when at least one color channel is 0 or 255 with a red-green-blue hatching.</source>
            <translation>Markiert alle vollständig schwarzen (0,0,0) und weißen (255,255,255) Pixel mit einer roten Schraffur
und, wenn mindestens ein Farbkanal 0 oder 255 ist, mit einer rot-grün-blauen Schraffur.</translation>
        </message>
    </context>
</TS>
