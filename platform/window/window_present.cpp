// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/window_present.h"

#include <algorithm>

#include "platform/host/row_colours.h"
#include "platform/window/window_layout.h"

namespace host {
namespace {

// Turns scanned frames into window pixels through one of two presenters, made by the factory
// functions at the end. The CPU one paints changed rows on the window's surface, or on a 32-bit
// shadow blitted to it, and sends those rows to the display. The GPU one uploads changed rows to a
// texture and redraws the whole window with a scaled copy. Both are told only what changed since
// the last call, so they keep their surfaces or textures between calls and fall back to a full
// paint or upload when these are new.
class SurfacePresenter final : public Presenter {
 public:
  SurfacePresenter(const SdlLibrary& sdl, SDL_Window* window) : sdl_(sdl), window_(window) {}
  ~SurfacePresenter() override {
    if (shadow_) sdl_.FreeSurface(shadow_);
  }
  const char* name() const override { return "cpu"; }

  void Present(const pc::Frame& frame, const pc::FrameChanges& changes, bool full) override {
    // Changes not painted (no surface to paint on) leave the next paint to
    // do everything.
    full = full || missed_;
    // Set before anything can fail and cleared only after painting, so an early return in between
    // makes the next call paint everything.
    missed_ = true;
    SDL_Surface* window = sdl_.GetWindowSurface(window_);
    if (!window) return;
    SDL_Surface* target = window;
    // A display whose pixels are not 32-bit: painted into a shadow, then blitted.
    if (window->format->BytesPerPixel != 4) {
      if (!shadow_ || shadow_->w != window->w || shadow_->h != window->h) {
        if (shadow_) sdl_.FreeSurface(shadow_);
        shadow_ =
            sdl_.CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_RGB888);
        if (!shadow_) return;
        full = true;
      }
      target = shadow_;
    }
    // A new surface (after a resize) holds nothing yet.
    full = full || window != last_surface_;
    // Kept for comparison only and never dereferenced: SDL owns the window's surface and replaces
    // it after a resize.
    last_surface_ = window;
    const SDL_PixelFormat& f = *target->format;
    // Taken from the target itself, so the colours are packed in that surface's own channel order.
    const PixelFormat32 format{f.Rshift, f.Gshift, f.Bshift, f.Amask};
    if (SDL_MUSTLOCK(target) && sdl_.LockSurface(target) != 0) return;
    // SDL gives the pitch in bytes and the canvas counts pixels: 2624 bytes are 656 pixels a row.
    const Canvas canvas{static_cast<uint32_t*>(target->pixels), target->w, target->h,
                        target->pitch / 4};
    const std::vector<RowSpan> spans =
        painter_.Paint(frame, changes, canvas, PictureArea(target->w, target->h), format, full);
    if (SDL_MUSTLOCK(target)) sdl_.UnlockSurface(target);
    missed_ = false;
    if (spans.empty()) return;
    rects_.clear();
    // Each rectangle spans the full width, so the border beside the picture is sent too.
    for (const RowSpan& span : spans) rects_.push_back({0, span.y, target->w, span.h});
    if (target == shadow_) {
      // The blit may write a clipped rectangle back through its last argument, so it gets a copy;
      // rects_ is still needed for the update below.
      for (SDL_Rect r : rects_) sdl_.UpperBlit(shadow_, &r, window, &r);
    }
    sdl_.UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
  }

 private:
  const SdlLibrary& sdl_;
  SDL_Window* window_;
  SDL_Surface* shadow_ = nullptr;
  SDL_Surface* last_surface_ = nullptr;
  bool missed_ = false;
  MonitorPainter painter_;
  std::vector<SDL_Rect> rects_;
};

// The texture holds the frame at its own size. Where the picture is a whole
// multiple of it, one nearest-neighbour copy; otherwise the frame is first
// enlarged by the largest whole factor into a second texture (nearest), and
// that one is copied to the picture with a linear filter.
class TexturePresenter final : public Presenter {
 public:
  // Takes over the renderer, which the destructor destroys.
  TexturePresenter(const SdlLibrary& sdl, SDL_Renderer* renderer)
      : sdl_(sdl), renderer_(renderer) {}
  // Textures go first, since destroying a renderer frees those that belong to it.
  ~TexturePresenter() override {
    if (sharp_) sdl_.DestroyTexture(sharp_);
    if (frame_) sdl_.DestroyTexture(frame_);
    sdl_.DestroyRenderer(renderer_);
  }
  const char* name() const override { return "gpu"; }

  void Present(const pc::Frame& frame, const pc::FrameChanges& changes, bool full) override {
    if (frame.width <= 0 || frame.height <= 0) return;
    bool upload_all = changes.geometry;
    if (!frame_ || frame.width != frame_w_ || frame.height != frame_h_) {
      if (frame_) sdl_.DestroyTexture(frame_);
      frame_ = sdl_.CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  frame.width, frame.height);
      // frame_ is null after a failure, so the next call tries again and then uploads everything.
      if (!frame_) return;
      frame_w_ = frame.width;
      frame_h_ = frame.height;
      upload_all = true;
    }
    // A palette step converts the rows that show a changed colour: the
    // texture holds colours, not DAC indices.
    PackDac(frame, PixelFormat32{16, 8, 0, 0xFF000000}, dac_);
    if (upload_all) {
      colours_.known.clear();
      Upload(frame, 0, frame.height, 0, frame.width);
    } else {
      RowsToRedraw(frame, changes, colours_, redraw_);
      UploadRows(frame);
    }
    const bool uploaded = upload_all || !redraw_.empty();
    // With no new pixels, no exposure and the same border, what is on the display still holds and
    // the present is saved.
    if (!uploaded && !full && !changes.border) return;

    int out_w = 0, out_h = 0;
    sdl_.GetRendererOutputSize(renderer_, &out_w, &out_h);
    const PictureRect p = PictureArea(out_w, out_h);
    const pc::Rgb8 border = frame.BorderColour();
    sdl_.SetRenderDrawColor(renderer_, border.red, border.green, border.blue, 255);
    // The window is drawn from scratch each time, because the back buffer's contents cannot be
    // relied on after a present.
    sdl_.RenderClear(renderer_);
    const SDL_Rect picture{p.x, p.y, p.w, p.h};
    // For a 1280x960 picture, a 640x480 frame gives factors 2 and 2 and fits exactly. A 320x200
    // frame gives 4 and 4, which makes 1280x800 and not 960 rows, so it is not whole. The minimum
    // of 1 covers a picture smaller than the frame.
    const int kx = std::max(1, p.w / frame.width), ky = std::max(1, p.h / frame.height);
    const bool whole = p.w == kx * frame.width && p.h == ky * frame.height;
    // SetTextureScaleMode can be null, so it is tested before use. Without it or without render
    // targets, a single copy has to do, linear where it can be set.
    if (whole || !sdl_.SetTextureScaleMode || !sdl_.RenderTargetSupported(renderer_)) {
      if (sdl_.SetTextureScaleMode) {
        sdl_.SetTextureScaleMode(frame_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      }
      sdl_.RenderCopy(renderer_, frame_, nullptr, &picture);
    } else {
      const int sw = kx * frame.width, sh = ky * frame.height;
      // The enlarged texture stays valid until the frame or its factors change; an expose or a new
      // border colour only copies it again.
      bool redraw = uploaded;
      if (!sharp_ || sw != sharp_w_ || sh != sharp_h_) {
        if (sharp_) sdl_.DestroyTexture(sharp_);
        sharp_ = sdl_.CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    sw, sh);
        if (!sharp_) return;
        sharp_w_ = sw;
        sharp_h_ = sh;
        sdl_.SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
        redraw = true;
      }
      if (redraw) {
        // Set every time, as the direct path above may have left this texture on linear.
        sdl_.SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
        sdl_.SetRenderTarget(renderer_, sharp_);
        sdl_.RenderCopy(renderer_, frame_, nullptr, nullptr);
        // Back to the window, or the copy below would draw into the enlarged texture itself.
        sdl_.SetRenderTarget(renderer_, nullptr);
      }
      sdl_.RenderCopy(renderer_, sharp_, nullptr, &picture);
    }
    sdl_.RenderPresent(renderer_);
  }

 private:
  // Rows [y0, y1), columns [x0, x1) of the frame into the texture.
  void Upload(const pc::Frame& frame, int y0, int y1, int x0, int x1) {
    const int w = x1 - x0;
    // Packed without gaps for just this rectangle, so a row is w pixels, or w * 4 bytes, in the
    // update below.
    rows_.resize(size_t(w) * size_t(y1 - y0));
    PackRows(frame, dac_, y0, y1, x0, x1, rows_.data(), size_t(w));
    const SDL_Rect r{x0, y0, w, y1 - y0};
    sdl_.UpdateTexture(frame_, &r, rows_.data(), w * 4);
  }
  // redraw_, a rectangle per band of adjacent rows.
  void UploadRows(const pc::Frame& frame) {
    // Rows 10, 11, 12 and 20 become two uploads, [10, 13) and [20, 21). A band takes the widest
    // column range of its rows: some unchanged pixels are sent again, from the same frame, in
    // exchange for fewer calls. Bands form only where neighbouring rows follow each other in
    // redraw_.
    for (size_t i = 0, j; i < redraw_.size(); i = j) {
      int x0 = redraw_[i].x0, x1 = redraw_[i].x1;
      for (j = i + 1; j < redraw_.size() && redraw_[j].y == redraw_[j - 1].y + 1; ++j) {
        x0 = std::min(x0, redraw_[j].x0);
        x1 = std::max(x1, redraw_[j].x1);
      }
      Upload(frame, redraw_[i].y, redraw_[j - 1].y + 1, x0, x1);
    }
  }

  // Held by reference, so the library object has to outlive the presenter.
  const SdlLibrary& sdl_;
  SDL_Renderer* renderer_;
  SDL_Texture* frame_ = nullptr;
  int frame_w_ = 0, frame_h_ = 0;
  SDL_Texture* sharp_ = nullptr;
  int sharp_w_ = 0, sharp_h_ = 0;
  PackedDac dac_{};
  RowColours colours_;
  std::vector<pc::RowChange> redraw_;
  std::vector<uint32_t> rows_;
};

}  // namespace

std::unique_ptr<Presenter> MakeSurfacePresenter(const SdlLibrary& sdl, SDL_Window* window) {
  return std::make_unique<SurfacePresenter>(sdl, window);
}

std::unique_ptr<Presenter> MakeTexturePresenter(const SdlLibrary& sdl, SDL_Window* window,
                                                std::string& why) {
  SDL_Renderer* renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) {
    why = sdl.GetError();
    return nullptr;
  }
  SDL_RendererInfo info;
  // SDL may still hand out a software renderer, so the flags are looked at. It is destroyed before
  // returning, which leaves the window free for the surface presenter.
  if (sdl.GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) {
    why = "SDL offers only a software renderer";
    sdl.DestroyRenderer(renderer);
    return nullptr;
  }
  return std::make_unique<TexturePresenter>(sdl, renderer);
}

}  // namespace host
