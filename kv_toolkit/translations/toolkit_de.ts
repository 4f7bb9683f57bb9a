<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Out Of Memory while creating an image.</source>
        <translation>Nicht genug Speicher, um ein Bild anzulegen.</translation>
    </message>
    <message>
        <source>There seems to be not enough usable memory.
You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2</source>
        <translation>Es scheint nicht genug nutzbarer Speicher vorhanden zu sein.
Arbeiten Sie mit kleineren Bildern oder verwenden Sie eine 64-Bit-Version dieses Programms, um das Problem zu vermeiden. %1 %2</translation>
    </message>
    <message>
        <source>Fatal error</source>
        <translation>Schwerwiegender Fehler</translation>
    </message>
    <message>
        <source>%1 encountered a fatal error and must be terminated:
%2</source>
        <translation>%1 hat einen schwerwiegenden Fehler festgestellt und muss beendet werden:
%2</translation>
    </message>
</context>
<context>
    <name>kv::application_log</name>
    <message>
        <source>Application Log</source>
        <translation>Anwendungsprotokoll</translation>
    </message>
    <message>
        <source>Save to disk</source>
        <translation>Auf Festplatte speichern</translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation>Protokoll leeren</translation>
    </message>
    <message>
        <source>Network report</source>
        <translation>Netzwerkbericht</translation>
    </message>
    <message>
        <source>Clear application logs</source>
        <translation>Anwendungsprotokolle leeren</translation>
    </message>
    <message>
        <source>Do you really want to clear the application logs?</source>
        <translation>Wollen Sie die Anwendungsprotokolle wirklich leeren?</translation>
    </message>
    <message>
        <source>Failed to save application logs</source>
        <translation>Anwendungsprotokolle konnten nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Can&apos;t save the application logs to
%1

You might not have write permission or the disk might be full.</source>
        <translation>Die Anwendungsprotokolle können nicht gespeichert werden unter
%1

Möglicherweise fehlt die Schreibberechtigung oder der Datenträger ist voll.</translation>
    </message>
    <message>
        <source>Failed to write the complete application logs to
%1

Could only write %2/%3 bytes. The disk might be full.</source>
        <translation>Die Anwendungsprotokolle konnten nicht vollständig geschrieben werden nach
%1

Nur %2/%3 Bytes wurden geschrieben. Der Datenträger ist möglicherweise voll.</translation>
    </message>
    <message>
        <source>Application logs saved</source>
        <translation>Anwendungsprotokolle gespeichert</translation>
    </message>
    <message>
        <source>The application logs were saved to
%1</source>
        <translation>Die Anwendungsprotokolle wurden gespeichert unter
%1</translation>
    </message>
</context>
<context>
    <name>kv::dialog_3rd_part_lib_info</name>
    <message>
        <source>About 3rd party libraries</source>
        <translation>Über die Bibliotheken von Drittanbietern</translation>
    </message>
    <message>
        <source>%1 uses the following open source and/or 3rd party libraries:</source>
        <translation>%1 verwendet die folgenden Open-Source- und/oder Drittanbieter-Bibliotheken:</translation>
    </message>
    <message>
        <source>This software dynamically links to Qt which is licensed under the LGPL license.</source>
        <translation>Diese Software ist dynamisch mit Qt gelinkt, das unter der LGPL-Lizenz steht.</translation>
    </message>
    <message>
        <source>The source code for Qt SDK can be found at </source>
        <translation>Den Quellcode des Qt SDK finden Sie unter </translation>
    </message>
</context>
<context>
    <name>kv::dialog_about</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Webseite:</source>
        <translation>Webseite:</translation>
    </message>
    <message>
        <source>Click here for 3rd party library information</source>
        <translation>Hier klicken für Informationen zu Bibliotheken von Drittanbietern</translation>
    </message>
</context>
<context>
    <name>kv::language</name>
    <message>
        <source>Application language changed</source>
        <translation>Sprache der Anwendung geändert</translation>
    </message>
    <message>
        <source>The application language has been changed.
The application needs to be restarted to use the new language.</source>
        <translation>Die Sprache der Anwendung wurde geändert.
Die Anwendung muss neu gestartet werden, um die neue Sprache zu verwenden.</translation>
    </message>
    <message>
        <source>Continue working</source>
        <translation>Weiterarbeiten</translation>
    </message>
    <message>
        <source>Quit now</source>
        <translation>Jetzt beenden</translation>
    </message>
</context>
<context>
    <name>kv::navigator_zoom_widget</name>
    <message>
        <source>Change the viewport zoom level to the selected percentage</source>
        <translation>Die Zoomstufe des Ansichtsbereichs auf den gewählten Prozentwert setzen</translation>
    </message>
    <message>
        <source>Set the viewport zoom level to 100%
(each image pixel has the size of a screen pixel, &quot;1:1&quot;)</source>
        <translation>Die Zoomstufe des Ansichtsbereichs auf 100% setzen
(jedes Bildpixel hat die Größe eines Bildschirmpixels, „1:1“)</translation>
    </message>
    <message>
        <source>Fit</source>
        <comment>Button in Navigator panel</comment>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>Fix the image into the viewport</source>
        <translation>Das Bild in den Ansichtsbereich einpassen</translation>
    </message>
    <message>
        <source>Move to change the viewport zoom level</source>
        <translation>Verschieben, um die Zoomstufe des Ansichtsbereichs zu ändern</translation>
    </message>
    <message>
        <source>Change the background brightness of the viewport</source>
        <translation>Die Hintergrundhelligkeit des Ansichtsbereichs ändern</translation>
    </message>
    <message>
        <source>Open the external view.
The external view is a window that mirrors the viewport. It can be used e.g. to display a preview to the customer.</source>
        <translation>Die externe Ansicht öffnen.
Die externe Ansicht ist ein Fenster, das den Ansichtsbereich spiegelt. Sie kann z. B. verwendet werden, um dem Kunden eine Vorschau zu zeigen.</translation>
    </message>
</context>
<context>
    <name>kv::navigator_zoom_widget_2</name>
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
</context>
<context>
    <name>kv::qt::widget_fold</name>
    <message>
        <source>fold</source>
        <translation>einklappen</translation>
    </message>
    <message>
        <source>unfold</source>
        <translation>ausklappen</translation>
    </message>
</context>
<context>
    <name>kv::widget_image_area</name>
    <message>
        <source>Toggles the display between original and modified image.
Left mouse button just shows while holding it and right mouse button toggles view.</source>
        <translation>Schaltet die Anzeige zwischen Original und bearbeitetem Bild um.
Die linke Maustaste zeigt das Original nur, solange sie gehalten wird; die rechte Maustaste schaltet die Ansicht um.</translation>
    </message>
    <message>
        <source>Tries to read an image from the clipboard.</source>
        <translation>Versucht, ein Bild aus der Zwischenablage zu lesen.</translation>
    </message>
    <message>
        <source>Loads the previous image in the folder of the currently loaded image.</source>
        <translation>Lädt das vorherige Bild im Ordner des aktuell geladenen Bildes.</translation>
    </message>
    <message>
        <source>Opens a file load dialog.</source>
        <translation>Öffnet einen Dialog zum Laden einer Datei.</translation>
    </message>
    <message>
        <source>Loads the next image in the folder of the currently loaded image.</source>
        <translation>Lädt das nächste Bild im Ordner des aktuell geladenen Bildes.</translation>
    </message>
    <message>
        <source>Opens a save file dialog to save the image.</source>
        <translation>Öffnet einen Dialog zum Speichern des Bildes.</translation>
    </message>
    <message>
        <source>Loading failed</source>
        <translation>Laden fehlgeschlagen</translation>
    </message>
    <message>
        <source>The file could not be loaded as an image:</source>
        <translation>Die Datei konnte nicht als Bild geladen werden:</translation>
    </message>
    <message>
        <source>All Supported Image Files</source>
        <translation>Alle unterstützten Bilddateien</translation>
    </message>
    <message>
        <source>Please select a file to open</source>
        <translation>Bitte wählen Sie eine Datei zum Öffnen</translation>
    </message>
</context>
</TS>
