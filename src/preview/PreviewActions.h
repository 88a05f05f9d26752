#pragma once
#include "preview/PreviewSurface.h"
#include "run/Surface.h"

// The preview and saving handlers of the collector window, over its surfaces.
// Errors (ConvertError, FileError) end a handler and are left to the caller's box.

// "预览": every picture scaled to the height box, as tiles captioned 『NO.x』, in wb2.
void gridPreview(Surface& surface, PreviewSurface& preview);
// "看原尺寸": every picture at its natural size, in wb2.
void naturalPreview(Surface& surface, PreviewSurface& preview);
// A click on the image list: the selected row's picture in wb3; nothing without a selection.
void singlePicturePreview(Surface& surface, PreviewSurface& preview);

// "③保存" / "保存": downloads every row into a folder named by the user under the save
// root, as caption + extension; rows without a known extension are skipped.
RunOutcome saveImageList(Surface& surface, PreviewSurface& preview);
// The same, counting into `outcome` as it goes: a save that ends early leaves there what
// it did until then.
void saveImageList(Surface& surface, PreviewSurface& preview, RunOutcome& outcome);
