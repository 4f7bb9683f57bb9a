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
</context>
</TS>
