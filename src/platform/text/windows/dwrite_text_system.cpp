/*
 * Shapes lines with DirectWrite and turns single glyphs into coverage images with Direct2D and a
 * WIC bitmap. shape_line cuts the text into UTF-16 segments around caption icons, lays each one
 * out and captures its glyph runs through GlyphCollector instead of drawing them. Each captured
 * face is given an index in Impl::faces, and rasterize accepts only such an index, so a face has
 * to be met in shaping before its glyphs can be drawn. Families, text formats, faces and the
 * drawing surface are kept in Impl and reused without locking, so calls must not overlap.
 */
#include "platform/text/windows/dwrite_text_system.hpp"

#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "domain/text/utf8.hpp"
#include "platform/windows_ui/com_ptr.hpp"
#include "platform/windows/wide_text.hpp"

namespace tesk::platform::text {

using windows_ui::ComPtr;

namespace {

// A layout wide enough that no line of the interface wraps.
constexpr float kUnbounded = 1.0e6f;

bool is_caption_icon(char32_t c) { return c == 0xE921 || c == 0xE922 || c == 0xE923 || c == 0xE8BB; }

// One glyph as the layout drew it; its text position is in UTF-16 units of the segment.
struct DrawnGlyph {
    // Borrowed from the run without a reference; shape_line passes it to face_id while the layout
    // is still alive.
    IDWriteFontFace* face = nullptr;
    std::uint16_t glyph = 0;
    float x = 0;
    float advance = 0;
    std::uint32_t text_position = 0;
};

// Collects the glyph runs of a layout instead of drawing them. COM interfaces have no virtual
// destructor; this one is never deleted through one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class GlyphCollector final : public IDWriteTextRenderer {
public:
    std::vector<DrawnGlyph> glyphs;
    bool cluster_maps = true;  // every run told which characters its glyphs draw

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        // No reference is added for the pointer handed out, because the count is a constant.
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDWritePixelSnapping) || riid == __uuidof(IDWriteTextRenderer)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of the shaping call.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Without snapping, the layout reports fractional positions, which the quarter-pixel phases of
    // the atlas can make use of.
    HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* disabled) override {
        *disabled = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* transform) override {
        *transform = DWRITE_MATRIX{1, 0, 0, 1, 0, 0};
        return S_OK;
    }
    // Together with the identity transform this makes one layout unit one pixel, so the collected
    // positions need no conversion.
    HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* pixels) override {
        *pixels = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT x, FLOAT, DWRITE_MEASURING_MODE, const DWRITE_GLYPH_RUN* run,
                                           const DWRITE_GLYPH_RUN_DESCRIPTION* description, IUnknown*) override {
        float pen = x;
        // One run without a map clears the flag for the whole layout, and shape_line then places
        // all of its glyphs by x instead.
        cluster_maps = cluster_maps && description != nullptr && description->clusterMap != nullptr;
        for (UINT32 g = 0; g < run->glyphCount; ++g) {
            DrawnGlyph glyph;
            glyph.face = run->fontFace;
            glyph.glyph = run->glyphIndices[g];
            glyph.advance = run->glyphAdvances ? run->glyphAdvances[g] : 0;
            // The offset moves only where this glyph is drawn; the pen goes on by the advance
            // alone.
            glyph.x = pen + (run->glyphOffsets ? run->glyphOffsets[g].advanceOffset : 0);
            // The first character whose cluster starts at this glyph; a glyph that starts no
            // cluster belongs to the one before it.
            glyph.text_position = glyphs.empty() ? 0 : glyphs.back().text_position;
            if (description && description->clusterMap) {
                // The map gives, for each character of the run, the first glyph of its cluster. A
                // ligature of two characters has the map 0, 0, so glyph 0 takes the first
                // character. A letter drawn as two glyphs has the map 0, so glyph 1 finds no entry
                // and keeps the position inherited from glyph 0.
                for (UINT32 t = 0; t < description->stringLength; ++t) {
                    if (description->clusterMap[t] == g) {
                        glyph.text_position = description->textPosition + t;
                        break;
                    }
                }
            }
            glyphs.push_back(glyph);
            pen += glyph.advance;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*, IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT, FLOAT, const DWRITE_STRIKETHROUGH*, IUnknown*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawInlineObject(void*, FLOAT, FLOAT, IDWriteInlineObject*, BOOL, BOOL, IUnknown*) override {
        return S_OK;
    }
};
#pragma GCC diagnostic pop

}  // namespace

// Names in order of preference; Impl::family takes the first one it can open. No list is empty,
// which the fallback to front() there relies on. The recursive calls end at once because "Segoe
// UI" is answered by the first branch.
std::vector<std::wstring> family_candidates(std::string_view family) {
    if (family.empty() || family == "Segoe UI" || family == "system-ui") {
        return {L"Segoe UI", L"Tahoma", L"DejaVu Sans", L"Noto Sans", L"Liberation Sans", L"Arial"};
    }
    // The three names share one list, so a request for Courier New gives Consolas where that is
    // installed. The list names fixed-width families only, to keep columns aligned.
    if (family == "Consolas" || family == "Cascadia Mono" || family == "Courier New") {
        return {L"Consolas", L"Cascadia Mono", L"DejaVu Sans Mono", L"Noto Mono", L"Liberation Mono", L"Courier New"};
    }
    if (family == "Segoe MDL2 Assets") {
        // Without the icon font the caption glyphs become vector icons; the line keeps the
        // interface's own font for everything else.
        auto result = std::vector<std::wstring>{L"Segoe MDL2 Assets", L"Segoe Fluent Icons"};
        for (auto& name : family_candidates("Segoe UI")) result.push_back(std::move(name));
        return result;
    }
    auto result = std::vector<std::wstring>{windows::widen(family)};
    for (auto& name : family_candidates("Segoe UI")) result.push_back(std::move(name));
    return result;
}

struct DWriteTextSystem::Impl {
    // When no candidate could be opened, font and face may be null and the metrics stay zero; the
    // users of a Family test for that.
    struct Family {
        std::wstring name;
        ComPtr<IDWriteFont> font;
        ComPtr<IDWriteFontFace> face;
        DWRITE_FONT_METRICS metrics{};
        std::map<float, ComPtr<IDWriteTextFormat>> formats;  // by size
    };

    bool com_initialised = false;
    ComPtr<IDWriteFactory> factory;
    ComPtr<IDWriteFontCollection> collection;
    ComPtr<ID2D1Factory> d2d;
    ComPtr<IWICImagingFactory> wic;
    ComPtr<IWICBitmap> bitmap;
    ComPtr<ID2D1RenderTarget> target;
    ComPtr<ID2D1SolidColorBrush> brush;
    // Side of the square bitmap in pixels, updated only once the bitmap, target and brush all
    // exist.
    int bitmap_size = 0;
    std::map<std::tuple<std::string, bool>, Family> families;
    // The position in this list is the FaceId. Entries are only appended until destruction, so ids
    // already stored in shaped lines stay valid.
    std::vector<ComPtr<IDWriteFontFace>> faces;

    // Members would otherwise be destroyed after this body, and so after CoUninitialize. Every COM
    // pointer is therefore released here first, with the brush before its target and the target
    // before its bitmap.
    ~Impl() {
        brush.reset();
        target.reset();
        bitmap.reset();
        wic.reset();
        d2d.reset();
        faces.clear();
        families.clear();
        collection.reset();
        factory.reset();
        if (com_initialised) CoUninitialize();
    }

    // Faces are compared by address, so two face objects of the same font get two ids.
    FaceId face_id(IDWriteFontFace* face) {
        for (std::size_t i = 0; i < faces.size(); ++i) {
            if (faces[i].get() == face) return static_cast<FaceId>(i);
        }
        faces.push_back(ComPtr<IDWriteFontFace>::share(face));
        return static_cast<FaceId>(faces.size() - 1);
    }

    // Looks a family up once per name and weight and remembers the outcome, even when nothing was
    // found. The returned reference survives later insertions, because a std::map does not move
    // its elements.
    Family& family(const ui::Font& font) {
        // The size is left out of the key: the metrics are in design units and scaled by the
        // caller, and the formats are kept by size inside the entry.
        const auto key = std::make_tuple(font.family, font.weight == ui::FontWeight::Bold);
        if (auto found = families.find(key); found != families.end()) return found->second;
        Family result;
        for (const auto& name : family_candidates(font.family)) {
            UINT32 index = 0;
            BOOL exists = FALSE;
            if (FAILED(collection->FindFamilyName(name.c_str(), &index, &exists)) || !exists) continue;
            ComPtr<IDWriteFontFamily> installed;
            if (FAILED(collection->GetFontFamily(index, installed.put()))) continue;
            const auto weight = font.weight == ui::FontWeight::Bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL;
            if (FAILED(installed->GetFirstMatchingFont(weight, DWRITE_FONT_STRETCH_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                                       result.font.put()))) {
                continue;
            }
            if (FAILED(result.font->CreateFontFace(result.face.put()))) continue;
            result.name = name;
            result.face->GetMetrics(&result.metrics);
            break;
        }
        // With nothing installed from the list, its first name still gives the text format a
        // family to ask for.
        if (result.name.empty()) result.name = family_candidates(font.family).front();
        return families.emplace(key, std::move(result)).first->second;
    }

    // Makes the format for a size on first use. On nullptr, shape_line skips the layout, and the
    // segment adds neither glyphs nor width.
    IDWriteTextFormat* format(Family& fam, const ui::Font& font) {
        auto& slot = fam.formats[font.size];
        if (!slot) {
            const auto weight = font.weight == ui::FontWeight::Bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL;
            // DirectWrite rejects a size of zero or less, hence the lower bound.
            if (FAILED(factory->CreateTextFormat(fam.name.c_str(), collection.get(), weight, DWRITE_FONT_STYLE_NORMAL,
                                                 DWRITE_FONT_STRETCH_NORMAL, std::max(font.size, 0.5f), L"en-us",
                                                 slot.put()))) {
                return nullptr;
            }
            slot->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
        }
        return slot.get();
    }

    // False for a family without a font, so its caption characters become vector icons.
    bool has_character(Family& fam, char32_t c) {
        BOOL has = FALSE;
        return fam.font && SUCCEEDED(fam.font->HasCharacter(static_cast<UINT32>(c), &has)) && has;
    }

    // A drawing surface of at least `size` pixels square.
    bool ensure_surface(int size) {
        if (target && bitmap_size >= size) return true;
        // At least doubling keeps rebuilds rare: a first request for 100 gives 128, and a
        // following one for 130 gives 256.
        const int wanted = std::max({size, bitmap_size * 2, 128});
        // Brush and target belong to the old bitmap and must go before it is replaced. If a later
        // step fails, the empty target makes the next call start again.
        brush.reset();
        target.reset();
        if (FAILED(wic->CreateBitmap(static_cast<UINT>(wanted), static_cast<UINT>(wanted), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapCacheOnLoad, bitmap.put()))) {
            return false;
        }
        const auto properties =
            D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_SOFTWARE,
                                         D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
        if (FAILED(d2d->CreateWicBitmapRenderTarget(bitmap.get(), &properties, target.put()))) return false;
        // Grayscale gives one coverage value per pixel, which rasterize reads from alpha;
        // ClearType would give a separate one for each colour channel.
        target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
        if (FAILED(target->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), brush.put()))) {
            // The check at the top looks only at the target, so a target without a brush must not
            // remain.
            target.reset();
            return false;
        }
        bitmap_size = wanted;
        return true;
    }
};

// The atlas holds a reference to this object as its rasterizer, so the object must stay at one
// address; create returns it on the heap.
DWriteTextSystem::DWriteTextSystem(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)), m_atlas(*this) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
DWriteTextSystem::~DWriteTextSystem() = default;

Result<std::unique_ptr<DWriteTextSystem>> DWriteTextSystem::create() {
    auto impl = std::make_unique<Impl>();
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Success includes the case where COM was already initialised on this thread, which also needs
    // its own CoUninitialize. If the thread uses another threading model the call fails and must
    // not be balanced, yet COM remains usable, so creation goes on.
    impl->com_initialised = SUCCEEDED(com);
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(impl->factory.put())))) {
        return fail("DirectWrite is not available.");
    }
    if (FAILED(impl->factory->GetSystemFontCollection(impl->collection.put(), FALSE))) {
        return fail("The installed fonts could not be listed.");
    }
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                 impl->d2d.put_void()))) {
        return fail("Direct2D is not available.");
    }
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                impl->wic.put_void()))) {
        return fail("The Windows imaging component is not available.");
    }
    return std::unique_ptr<DWriteTextSystem>(new DWriteTextSystem(std::move(impl)));
}

// Reports the family chosen for the default weight, or the first candidate's name when none is
// installed.
std::string DWriteTextSystem::resolved_family(std::string_view family) {
    ui::Font font;
    font.family = std::string(family);
    return windows::narrow(m_impl->family(font).name);
}

ui::FontMetrics DWriteTextSystem::metrics(const ui::Font& font) {
    auto& fam = m_impl->family(font);
    const auto& m = fam.metrics;
    // Zero units per em means no face was opened. Fixed shares of the size stand in and avoid a
    // division by zero: 20 pixels give an ascent of 16 and a descent of 4.
    if (m.designUnitsPerEm == 0) return ui::FontMetrics{font.size * 0.8f, font.size * 0.2f, 0};
    const float scale = font.size / static_cast<float>(m.designUnitsPerEm);
    return ui::FontMetrics{static_cast<float>(m.ascent) * scale, static_cast<float>(m.descent) * scale,
                           static_cast<float>(m.lineGap) * scale};
}

ui::ShapedLine DWriteTextSystem::shape_line(std::string_view input, const ui::Font& font) {
    std::string repaired;
    std::string_view text = input;
    if (!domain::text::is_valid_utf8(input)) {
        repaired = domain::text::decode_utf8_lossy(input);
        text = repaired;
    }
    ui::ShapedLine line;
    // Byte indices in the glyphs refer to this stored text, which is the decoded form when the
    // input was invalid.
    line.text = std::string(text);
    line.font = font;
    line.metrics = metrics(font);
    auto& fam = m_impl->family(font);
    IDWriteTextFormat* format = m_impl->format(fam, font);

    // 1. Decode into UTF-16 with the byte offset of every unit; caption glyphs the font lacks
    // split the line into segments around their vector icons.
    std::wstring segment;
    // Runs parallel to the segment, with one byte offset for each UTF-16 unit.
    std::vector<std::uint32_t> segment_bytes;
    float pen = 0;
    // Lays out the pending segment, appends its glyphs from the pen onwards and moves the pen past
    // it. It has to run before an icon is placed and once after the loop, or text would land
    // behind the icon or be lost.
    const auto flush = [&]() {
        if (segment.empty()) return;
        ComPtr<IDWriteTextLayout> layout;
        if (format && SUCCEEDED(m_impl->factory->CreateTextLayout(segment.c_str(), static_cast<UINT32>(segment.size()),
                                                                  format, kUnbounded, kUnbounded, layout.put()))) {
            // 2. The clusters give the caret positions; the glyph runs what to draw.
            UINT32 count = 0;
            // A cluster covers at least one UTF-16 unit, so the segment's length is always room
            // enough.
            std::vector<DWRITE_CLUSTER_METRICS> clusters(segment.size());
            if (FAILED(layout->GetClusterMetrics(clusters.data(), static_cast<UINT32>(clusters.size()), &count))) count = 0;
            clusters.resize(count);
            struct ClusterStart {
                std::uint32_t position;
                float x;
            };
            std::vector<ClusterStart> starts;
            float x = 0;
            std::uint32_t position = 0;
            // Running sums turn lengths and widths into starts: lengths 1, 2, 1 and widths 8, 10,
            // 6 give positions 0, 1, 3 at x 0, 8, 18, and a total width of 24.
            for (const auto& cluster : clusters) {
                starts.push_back({position, x});
                position += cluster.length;
                x += cluster.width;
            }
            GlyphCollector collector;
            (void)layout->Draw(nullptr, &collector, 0, 0);
            std::vector<bool> drawn_cluster(starts.size(), false);
            const std::size_t segment_first_glyph = line.glyphs.size();
            const bool positions_known = collector.cluster_maps;
            for (const auto& drawn : collector.glyphs) {
                // The cluster that holds the glyph's character, or without a cluster map the
                // cluster under the glyph's pen position.
                std::size_t k = 0;
                // The last start not beyond the glyph wins: with starts at 0, 1 and 3, text
                // position 2 belongs to the second cluster. The small tolerance on x absorbs
                // rounding in the summed widths.
                for (std::size_t c = 0; c < starts.size(); ++c) {
                    const bool holds = positions_known ? starts[c].position <= drawn.text_position
                                                       : starts[c].x <= drawn.x + 0.01f;
                    if (holds) k = c;
                }
                // Keeps the index inside segment_bytes, also when no cluster metrics were
                // obtained.
                const std::uint32_t at = starts.empty() ? 0 : std::min<std::uint32_t>(starts[k].position,
                                                                                       static_cast<std::uint32_t>(segment.size() - 1));
                line.glyphs.push_back({drawn.glyph, static_cast<std::uint16_t>(m_impl->face_id(drawn.face)), pen + drawn.x,
                                       drawn.advance, segment_bytes[at]});
                if (k < drawn_cluster.size()) drawn_cluster[k] = true;
            }
            // A layout draws no glyphs for the blanks at the end of a line; they get theirs here,
            // so carets and breaks find every character.
            for (std::size_t c = 0; c < starts.size(); ++c) {
                // What remains are clusters that received no glyph. Each gets the space glyph of
                // the family's own face but keeps the width the layout measured.
                if (drawn_cluster[c] || !fam.face) continue;
                const UINT32 space = U' ';
                UINT16 index = 0;
                fam.face->GetGlyphIndices(&space, 1, &index);
                line.glyphs.push_back({index, static_cast<std::uint16_t>(m_impl->face_id(fam.face.get())), pen + starts[c].x,
                                       clusters[c].width, segment_bytes[starts[c].position]});
            }
            // The blanks were appended after the drawn glyphs, so the segment is put back into
            // text order. A stable sort keeps the glyphs of one character in their drawn order,
            // and earlier segments already hold smaller byte indices.
            std::stable_sort(line.glyphs.begin() + static_cast<std::ptrdiff_t>(segment_first_glyph), line.glyphs.end(),
                             [](const auto& a, const auto& b) { return a.byte_index < b.byte_index; });
            pen += x;
        }
        segment.clear();
        segment_bytes.clear();
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const auto offset = static_cast<std::uint32_t>(pos);
        const char32_t c = domain::text::next_code_point(text, pos);
        // Only the chosen family is asked, not the fonts DirectWrite might fall back to.
        if (is_caption_icon(c) && !m_impl->has_character(fam, c)) {
            flush();
            // An icon's glyph id is its code point; it is as wide as the font is tall.
            line.glyphs.push_back({static_cast<std::uint32_t>(c), kIconFontIndex, pen, font.size, offset});
            pen += font.size;
            continue;
        }
        // Characters beyond 16 bits take a surrogate pair: U+1F600 leaves 0xF600, which splits
        // into 0xD83D and 0xDE00. Both units record the same byte offset, so either one leads back
        // to the start of the character.
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            segment.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
            segment.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
            segment_bytes.push_back(offset);
            segment_bytes.push_back(offset);
        } else {
            segment.push_back(static_cast<wchar_t>(c));
            segment_bytes.push_back(offset);
        }
    }
    flush();
    line.width = pen;
    return line;
}

// Draws one glyph in white on the shared surface and cuts out its alpha. The image offsets are
// relative to the unshifted origin, so the phase shows only in the coverage.
std::optional<GlyphBitmap> DWriteTextSystem::rasterize(FaceId face, std::uint32_t glyph, float size_px, int phase) {
    auto& impl = *m_impl;
    // DirectWrite glyph indices are 16 bits wide; a larger value would be cut to a different
    // glyph.
    if (face >= impl.faces.size() || size_px <= 0 || glyph > 0xFFFF) return std::nullopt;
    IDWriteFontFace* font_face = impl.faces[face].get();
    // The glyph's ink box in design units places it on a surface with room around it.
    DWRITE_FONT_METRICS font_metrics{};
    font_face->GetMetrics(&font_metrics);
    const auto index = static_cast<UINT16>(glyph);
    DWRITE_GLYPH_METRICS glyph_metrics{};
    if (FAILED(font_face->GetDesignGlyphMetrics(&index, 1, &glyph_metrics, FALSE)) || font_metrics.designUnitsPerEm == 0) {
        return std::nullopt;
    }
    const float scale = size_px / static_cast<float>(font_metrics.designUnitsPerEm);
    const float ink_left = static_cast<float>(glyph_metrics.leftSideBearing) * scale;
    // The advance is unsigned, so without the cast a bearing larger than the advance would wrap
    // round instead of going negative. At 20 pixels and 1000 units per em, advance 600 and right
    // bearing 50 put the right edge at 11.
    const float ink_right = static_cast<float>(static_cast<INT32>(glyph_metrics.advanceWidth) - glyph_metrics.rightSideBearing) * scale;
    const float ink_top = static_cast<float>(glyph_metrics.verticalOriginY - glyph_metrics.topSideBearing) * scale;
    const float ink_bottom =
        static_cast<float>(glyph_metrics.verticalOriginY - static_cast<INT32>(glyph_metrics.advanceHeight) +
                           glyph_metrics.bottomSideBearing) *
        scale;
    // Room for the ink box and for the em box around the origin, whichever is larger, in case
    // the font's glyph metrics are off.
    const float left_extent = std::max(0.0f, -ink_left);
    // The extents are distances from the origin and never negative, so the origin always lies on
    // the surface.
    const float right_extent = std::max({0.0f, ink_right, static_cast<float>(glyph_metrics.advanceWidth) * scale});
    const float top_extent = std::max({0.0f, ink_top, static_cast<float>(font_metrics.ascent) * scale});
    const float bottom_extent = std::max({0.0f, -ink_bottom, static_cast<float>(font_metrics.descent) * scale});
    // Leaves space for antialiased edges and for the phase, which shifts the glyph by up to three
    // quarters of a pixel.
    constexpr int kMargin = 3;
    const int origin_x = kMargin + static_cast<int>(std::ceil(left_extent));
    const int origin_y = kMargin + static_cast<int>(std::ceil(top_extent));
    // The surface is square, so the longer of the two directions decides its side.
    const int needed = std::max(origin_x + static_cast<int>(std::ceil(right_extent)),
                                origin_y + static_cast<int>(std::ceil(bottom_extent))) +
                       kMargin + 1;
    // A glyph needing more than 2048 pixels a side is reported as not drawable.
    if (needed > 2048 || !impl.ensure_surface(needed)) return std::nullopt;

    const FLOAT advance = 0;
    const DWRITE_GLYPH_OFFSET offset{};
    const DWRITE_GLYPH_RUN run{font_face, size_px, 1, &index, &advance, &offset, FALSE, 0};
    impl.target->BeginDraw();
    // The surface is reused, and ink left by the previous glyph would otherwise end up in this
    // image.
    impl.target->Clear(D2D1::ColorF(0, 0, 0, 0));
    impl.target->DrawGlyphRun(
        D2D1::Point2F(static_cast<float>(origin_x) + static_cast<float>(phase) / kSubpixelPhases, static_cast<float>(origin_y)),
        &run, impl.brush.get());
    // Direct2D may hold drawing back until EndDraw and reports its errors there, so the bitmap is
    // read only after it succeeds.
    if (FAILED(impl.target->EndDraw())) return std::nullopt;

    // 3. The coverage is the alpha of white ink; the image is cut to the rows and columns with ink.
    const WICRect area{0, 0, needed, needed};
    ComPtr<IWICBitmapLock> lock;
    if (FAILED(impl.bitmap->Lock(&area, WICBitmapLockRead, lock.put()))) return std::nullopt;
    UINT stride = 0;
    UINT size = 0;
    BYTE* data = nullptr;
    if (FAILED(lock->GetStride(&stride)) || FAILED(lock->GetDataPointer(&size, &data)) || data == nullptr) return std::nullopt;
    // The box starts inside out; if no pixel has ink, x1 stays below x0.
    int x0 = needed, y0 = needed, x1 = -1, y1 = -1;
    for (int y = 0; y < needed; ++y) {
        const BYTE* row = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < needed; ++x) {
            // Pixels are four bytes in BGRA order, so alpha is the byte at index 3.
            if (row[x * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    GlyphBitmap result;
    // An image of zero size is a valid answer for a blank, unlike nullopt, which means that
    // drawing failed.
    if (x1 < x0) return result;
    result.width = x1 - x0 + 1;
    result.height = y1 - y0 + 1;
    // With the origin at column 4, row 20 and the first ink at column 5, row 8, left is 1 and top
    // is 12.
    result.left = x0 - origin_x;
    result.top = origin_y - y0;
    result.coverage.resize(static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height));
    for (int y = 0; y < result.height; ++y) {
        const BYTE* row = data + static_cast<std::size_t>(y0 + y) * stride;
        for (int x = 0; x < result.width; ++x) {
            // Rows are packed without padding here, while the bitmap's rows lie a stride apart.
            result.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(result.width) + static_cast<std::size_t>(x)] =
                row[(x0 + x) * 4 + 3];
        }
    }
    return result;
}

}  // namespace tesk::platform::text
