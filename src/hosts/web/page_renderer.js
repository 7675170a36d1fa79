// The picture on the page's canvas, which is the 4:3 rectangle itself in device pixels, so that the
// browser shows it one to one. Three pictures, each brought up to date only in the rows that changed: the
// mode's picture, that picture enlarged by whole blocks, and the canvas, where the blocks are blended down
// to the rectangle's size: a mode pixel keeps its colour all through, and only the device pixels where
// the rectangle cuts a block blend two of them.
"use strict";

const vmRenderer = (() => {
  function create(canvas) {
    // Desynchronized: the browser takes the canvas's pixels as they are drawn, without a copy per frame.
    const context = canvas.getContext("2d", { alpha: false, desynchronized: true });
    const picture = document.createElement("canvas");  // one pixel for each of the mode's
    const pictureContext = picture.getContext("2d", { alpha: false });
    const blocks = document.createElement("canvas");   // each mode pixel a whole block
    const blocksContext = blocks.getContext("2d", { alpha: false });
    let blockWidth = 1, blockHeight = 1;
    let firstChanged = Infinity, lastChanged = -1;  // the mode's rows put since the last draw

    function changed(first, last) {
      firstChanged = Math.min(firstChanged, first);
      lastChanged = Math.max(lastChanged, last);
    }

    return {
      // The canvas is the rectangle: the layout's device pixels.
      canvasSize: (layout) => [layout.width, layout.height],
      resize(pictureWidth, pictureHeight) {
        picture.width = pictureWidth;
        picture.height = pictureHeight;
      },
      place(layout) {
        blockWidth = layout.blockWidth;
        blockHeight = layout.blockHeight;
        blocks.width = picture.width * blockWidth;
        blocks.height = picture.height * blockHeight;
        changed(0, picture.height - 1);
      },
      // count rows from row `first` of the mode's picture, 4 bytes (red, green, blue, alpha) a pixel.
      putRows(rgba, first, count) {
        const view = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
        pictureContext.putImageData(new ImageData(view, picture.width, count), 0, first);
        changed(first, first + count - 1);
      },
      draw() {
        if (lastChanged < firstChanged || !blocks.width) return;
        // The blocks of the changed rows and of one row on either side, which the blend reaches into.
        const top = Math.max(0, firstChanged - 1), bottom = Math.min(picture.height, lastChanged + 2);
        blocksContext.imageSmoothingEnabled = false;
        blocksContext.drawImage(picture, 0, top, picture.width, bottom - top,
                                0, top * blockHeight, blocks.width, (bottom - top) * blockHeight);
        // Blended down into the canvas rows that show the changed rows, clipped to them.
        const scale = canvas.height / picture.height;
        const clipTop = Math.max(0, Math.floor(firstChanged * scale) - 1);
        const clipBottom = Math.min(canvas.height, Math.ceil((lastChanged + 1) * scale) + 1);
        context.save();
        context.beginPath();
        context.rect(0, clipTop, canvas.width, clipBottom - clipTop);
        context.clip();
        context.imageSmoothingEnabled = true;
        context.imageSmoothingQuality = "low";
        context.drawImage(blocks, 0, top * blockHeight, blocks.width, (bottom - top) * blockHeight,
                          0, top * scale, canvas.width, (bottom - top) * scale);
        context.restore();
        firstChanged = Infinity;
        lastChanged = -1;
      },
      // The mode's picture as the page holds it.
      picture: () => pictureContext.getImageData(0, 0, picture.width, picture.height),
    };
  }

  return { create };
})();
