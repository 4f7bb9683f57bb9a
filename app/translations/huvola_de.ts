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
        <source>Highlights all completely black (0,0,0) and white (255,255,255) pixels with a red hatching
and when at least one color channel is 0 or 255 with a red-green-blue hatching.</source>
        <translation>Hebt alle vollständig schwarzen (0,0,0) und weißen (255,255,255) Pixel mit einer roten Schraffur hervor
und solche, bei denen mindestens ein Farbkanal 0 oder 255 ist, mit einer rot-grün-blauen Schraffur.</translation>
    </message>
</context>
<context>
    <name>hcl_lut_cone</name>
    <message>
        <source>Sets the influence radius of the selected point.</source>
        <translation>Legt den Einflussradius des ausgewählten Punkts fest.</translation>
    </message>
    <message>
        <source>Sets the hue of the selected point&apos;s target color.</source>
        <translation>Legt den Farbton der Zielfarbe des ausgewählten Punkts fest.</translation>
    </message>
    <message>
        <source>Sets the chroma of the selected point&apos;s target color.</source>
        <translation>Legt die Buntheit der Zielfarbe des ausgewählten Punkts fest.</translation>
    </message>
    <message>
        <source>Sets the luminance of the selected point&apos;s target color.</source>
        <translation>Legt die Helligkeit der Zielfarbe des ausgewählten Punkts fest.</translation>
    </message>
    <message>
        <source>Sets the hue of the selected point&apos;s source color.</source>
        <translation>Legt den Farbton der Quellfarbe des ausgewählten Punkts fest.</translation>
    </message>
    <message>
        <source>Sets the chroma of the selected point&apos;s source color.</source>
        <translation>Legt die Buntheit der Quellfarbe des ausgewählten Punkts fest.</translation>
    </message>
    <message>
        <source>Sets the luminance of the selected point&apos;s source color.</source>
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
</TS>
