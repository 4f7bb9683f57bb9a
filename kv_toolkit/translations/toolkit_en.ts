<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Out Of Memory while creating an image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There seems to be not enough usable memory.
You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 encountered a fatal error and must be terminated:
%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::application_log</name>
    <message>
        <source>Application Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save to disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear application logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to clear the application logs?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to save application logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t save the application logs to
%1

You might not have write permission or the disk might be full.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to write the complete application logs to
%1

Could only write %2/%3 bytes. The disk might be full.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application logs saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The application logs were saved to
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::dialog_3rd_part_lib_info</name>
    <message>
        <source>About 3rd party libraries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 uses the following open source and/or 3rd party libraries:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This software dynamically links to Qt which is licensed under the LGPL license.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The source code for Qt SDK can be found at </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::dialog_about</name>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Webseite:</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>Click here for 3rd party library information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::language</name>
    <message>
        <source>Application language changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The application language has been changed.
The application needs to be restarted to use the new language.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue working</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit now</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::navigator_zoom_widget</name>
    <message>
        <source>Change the viewport zoom level to the selected percentage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the viewport zoom level to 100%
(each image pixel has the size of a screen pixel, &quot;1:1&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit</source>
        <comment>Button in Navigator panel</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fix the image into the viewport</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to change the viewport zoom level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the background brightness of the viewport</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the external view.
The external view is a window that mirrors the viewport. It can be used e.g. to display a preview to the customer.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::navigator_zoom_widget_2</name>
    <message>
        <source>Navigation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::qt::widget_fold</name>
    <message>
        <source>fold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unfold</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::widget_image_area</name>
    <message>
        <source>Toggles the display between original and modified image.
Left mouse button just shows while holding it and right mouse button toggles view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tries to read an image from the clipboard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loads the previous image in the folder of the currently loaded image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens a file load dialog.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loads the next image in the folder of the currently loaded image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens a save file dialog to save the image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be loaded as an image:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Supported Image Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a file to open</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
