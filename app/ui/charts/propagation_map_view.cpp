#include "ui/charts/propagation_map_view.h"

#include "graph/propagation_map_layout.h"
#include "location/private_files.h"
#include "reports/exporter.h"
#include "theme/data_palette.h"
#include "ui/charts/map_graphics_view.h"
#include "ui/widgets/widget_factory.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QHBoxLayout>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStyleOptionGraphicsItem>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal DOT_RADIUS = 5;
constexpr qreal TERM_RADIUS = 9;
constexpr qreal HALO_RADIUS = 9;
// Below this height on screen, in pixels, a label is drawn as a bar instead of text.
constexpr qreal MIN_TEXT_PIXELS = 5;
// Below this zoom, edges are drawn as straight lines.
constexpr qreal MIN_CURVE_SCALE = 0.35;
// Limits of the exported picture.
constexpr qreal MAX_PNG_SCALE = 2;
constexpr qreal MAX_PNG_SIDE = 8000;
constexpr qreal MAX_PNG_PIXELS = 40e6;

using Look = PropagationMapView::Look;

// A dot and its label, in the colours of the view's current look.
class MapNodeItem : public QGraphicsItem
{
public:
    MapNodeItem(const MapNode &node, const QFont &font, const Look &look)
        : m_node(node),
          m_font(font),
          m_colour(PropagationMapView::colour_of(node.kind)),
          m_look(look)
    {
        const qreal r = radius() + (node.is_new ? HALO_RADIUS - DOT_RADIUS + 2 : 0);
        m_bounds = node.label_rect.adjusted(-2, -1, 2, 1)
            | QRectF(node.anchor - QPointF(r, r), QSizeF(2 * r, 2 * r));
        setData(PropagationMapView::PartKey, PropagationMapView::NodePart);
        setData(PropagationMapView::KindKey, int(node.kind));
        setData(PropagationMapView::NewKey, node.is_new);
        setData(PropagationMapView::ValueKey, node.value);
        setToolTip(widgets::plain_tooltip(node.value));
    }

    QRectF boundingRect() const override { return m_bounds; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        const qreal scale = option->levelOfDetailFromTransform(painter->worldTransform());
        if (m_node.is_new) {
            painter->fillRect(m_node.label_rect.adjusted(-2, -1, 2, 1),
                              m_look.new_label_background);
            painter->setPen(QPen(PropagationMapView::new_value_colour(), 3));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(m_node.anchor, HALO_RADIUS, HALO_RADIUS);
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_colour);
        painter->drawEllipse(m_node.anchor, radius(), radius());
        if (scale * m_node.label_rect.height() < MIN_TEXT_PIXELS) {
            const QRectF &r = m_node.label_rect;
            painter->fillRect(
                QRectF(r.left(), r.center().y() - r.height() / 6, r.width(), r.height() / 3),
                m_look.label_bar);
            return;
        }
        painter->setFont(m_font);
        painter->setPen(m_look.text);
        painter->drawText(
            m_node.label_rect,
            Qt::AlignVCenter
                | (m_node.kind == MapNodeKind::Term ? Qt::AlignHCenter : Qt::AlignLeft),
            m_node.label);
    }

private:
    qreal radius() const { return m_node.kind == MapNodeKind::Term ? TERM_RADIUS : DOT_RADIUS; }

    MapNode m_node;
    QFont m_font;
    QColor m_colour;
    const Look &m_look;
    QRectF m_bounds;
};

// The edges leading to the nodes of one kind: S-shaped curves, or, while the map is drawn
// too small for curves to be told from lines, straight one-pixel lines without
// antialiasing, which the painter draws far faster than thousands of curves meeting at the
// centre.
class MapEdgesItem : public QGraphicsItem
{
public:
    MapEdgesItem(MapNodeKind kind, QList<QLineF> lines, const Look &look)
        : m_lines(std::move(lines)), m_look(look)
    {
        m_colour = PropagationMapView::colour_of(kind);
        for (const QLineF &line : std::as_const(m_lines)) {
            const qreal middle = (line.x1() + line.x2()) / 2;
            m_curves.moveTo(line.p1());
            m_curves.cubicTo(QPointF(middle, line.y1()), QPointF(middle, line.y2()), line.p2());
        }
        m_bounds = m_curves.boundingRect().adjusted(-1, -1, 1, 1);
        setData(PropagationMapView::PartKey, PropagationMapView::EdgePart);
        setData(PropagationMapView::KindKey, int(kind));
        setData(PropagationMapView::CountKey, m_lines.size());
    }

    QRectF boundingRect() const override { return m_bounds; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        if (option->levelOfDetailFromTransform(painter->worldTransform()) < MIN_CURVE_SCALE) {
            // The same colour over the background, opaque: faster to draw.
            const QColor &back = m_look.background;
            const int alpha = m_look.edge_alpha;
            const auto over = [alpha](int channel, int behind) {
                return behind + (channel - behind) * alpha / 255;
            };
            const QColor flat(over(m_colour.red(), back.red()),
                              over(m_colour.green(), back.green()),
                              over(m_colour.blue(), back.blue()));
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setPen(QPen(flat, 0));
            painter->drawLines(m_lines);
            return;
        }
        QColor colour = m_colour;
        colour.setAlpha(m_look.edge_alpha);
        painter->setPen(QPen(colour, 1.2));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(m_curves);
    }

private:
    QList<QLineF> m_lines;
    QPainterPath m_curves;
    QColor m_colour;
    const Look &m_look;
    QRectF m_bounds;
};

struct LegendEntry
{
    QString text;
    QColor colour;
    bool halo;
};

QSaveFile &open_or_throw(QSaveFile &file)
{
    if (!file.open(QIODevice::WriteOnly) || !private_files::make_private(file))
        throw ExportError(QStringLiteral("Impossible d'écrire le fichier d'export %1 : %2")
                              .arg(QDir::toNativeSeparators(file.fileName()), file.errorString())
                              .toStdString());
    return file;
}

void commit_or_throw(QSaveFile &file, bool written)
{
    if (!written || !file.commit())
        throw ExportError(QStringLiteral("Impossible d'écrire le fichier d'export %1 : %2")
                              .arg(QDir::toNativeSeparators(file.fileName()), file.errorString())
                              .toStdString());
}

} // namespace

const PropagationMapView::Look PropagationMapView::SCREEN_LOOK {
    QColor(0x0b, 0x16, 0x27), QColor(0xee, 0xf6, 0xff), QColor(0x5a, 0x3f, 0x00),
    QColor(0x4b, 0x5d, 0x73), 200};
const PropagationMapView::Look PropagationMapView::PICTURE_LOOK {
    QColor(0xff, 0xff, 0xff), QColor(0x2d, 0x34, 0x36), QColor(0xff, 0xf3, 0xc4),
    QColor(0xb2, 0xbe, 0xc3), 110};

PropagationMapView::PropagationMapView(QWidget *parent)
    : QWidget(parent),
      m_export_dir(EXPORT_DIR),
      m_view(new MapGraphicsView(this)),
      m_fit(new QPushButton(QStringLiteral("Ajuster"), this)),
      m_export(new QPushButton(QStringLiteral("🖼 Exporter l'image"), this))
{
    m_scene.setBackgroundBrush(m_look.background);
    m_view->setScene(&m_scene);
    m_view->setAccessibleName(QStringLiteral("Carte de propagation"));
    m_view->setAccessibleDescription(summary());
    m_view->setMinimumHeight(360);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_fit);
    buttons->addWidget(m_export);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_view, 1);

    m_fit->setToolTip(QStringLiteral("Montre toute la carte dans la vue."));
    m_export->setToolTip(
        QStringLiteral("Enregistre la carte en image PNG et SVG dans le dossier d'export."));
    connect(m_fit, &QPushButton::clicked, this, &PropagationMapView::fit_all);
    connect(m_export, &QPushButton::clicked, this, &PropagationMapView::export_from_button);
}

QColor PropagationMapView::colour_of(MapNodeKind kind)
{
    using Kind = DataPalette::Kind;
    static constexpr Kind KINDS[]
        = {Kind::Term, Kind::Domain, Kind::Email, Kind::Phone, Kind::Address};
    return DataPalette::colour_of(KINDS[int(kind)]);
}

QColor PropagationMapView::new_value_colour()
{
    return QColor(0xf3, 0x9c, 0x12);
}

void PropagationMapView::show_map(const MapInput &input)
{
    const QFontMetricsF metrics(m_view->font());
    PropagationMapLayout layout(
        {[&metrics](const QString &text) { return metrics.horizontalAdvance(text); },
         metrics.height()});
    m_map = layout.layout(input);
    m_shown = true;
    build_scene();
    fit_all();
    m_view->setAccessibleDescription(summary());
}

void PropagationMapView::build_scene()
{
    m_scene.clear();
    const QFont font = m_view->font();
    QMap<MapNodeKind, QList<QLineF>> edges;
    for (const MapEdge &edge : std::as_const(m_map.edges)) {
        const MapNode &to = m_map.nodes[edge.to];
        edges[to.kind].append(QLineF(m_map.nodes[edge.from].anchor, to.anchor));
    }
    for (auto it = edges.cbegin(); it != edges.cend(); ++it)
        m_scene.addItem(new MapEdgesItem(it.key(), *it, m_look));
    for (const MapNode &node : std::as_const(m_map.nodes))
        m_scene.addItem(new MapNodeItem(node, font, m_look));

    // The legend, in one row above the map.
    const QFontMetricsF metrics(font);
    QList<LegendEntry> entries {
        {QStringLiteral("Recherche"), colour_of(MapNodeKind::Term), false},
        {QStringLiteral("Domaine"), colour_of(MapNodeKind::Domain), false},
        {QStringLiteral("Email"), colour_of(MapNodeKind::Email), false},
        {QStringLiteral("Téléphone"), colour_of(MapNodeKind::Phone), false},
        {QStringLiteral("Adresse"), colour_of(MapNodeKind::Address), false},
    };
    // Only a scan with an earlier one of its term has new values to mark.
    if (std::any_of(m_map.nodes.cbegin(), m_map.nodes.cend(),
                    [](const MapNode &node) { return node.is_new; }))
        entries.append(
            {QStringLiteral("Nouveau depuis le scan précédent"), new_value_colour(), true});
    const qreal row_y = m_map.bounds.top() - metrics.height() - 4;
    qreal x = m_map.bounds.left();
    for (const LegendEntry &entry : std::as_const(entries)) {
        QGraphicsItem *dot = entry.halo
            ? static_cast<QGraphicsItem *>(m_scene.addEllipse(
                x, row_y - HALO_RADIUS, 2 * HALO_RADIUS, 2 * HALO_RADIUS, QPen(entry.colour, 3)))
            : m_scene.addEllipse(x + HALO_RADIUS - DOT_RADIUS, row_y - DOT_RADIUS, 2 * DOT_RADIUS,
                                 2 * DOT_RADIUS, Qt::NoPen, entry.colour);
        dot->setData(PartKey, LegendPart);
        auto *text = m_scene.addSimpleText(entry.text, font);
        text->setBrush(m_look.text);
        text->setPos(x + 2 * HALO_RADIUS + 6, row_y - metrics.height() / 2);
        text->setData(PartKey, LegendPart);
        x += 2 * HALO_RADIUS + 6 + metrics.horizontalAdvance(entry.text) + 18;
    }
    if (m_map.unattached_values > 0) {
        auto *text = m_scene.addSimpleText(
            QStringLiteral("Valeurs vues hors des domaines observés (non dessinées) : %1")
                .arg(m_map.unattached_values),
            font);
        text->setBrush(m_look.text);
        text->setPos(m_map.bounds.left(), row_y + metrics.height() / 2 + 4);
        text->setData(PartKey, LegendPart);
    }
    m_scene.setSceneRect(m_scene.itemsBoundingRect().adjusted(-10, -10, 10, 10));
}

QString PropagationMapView::summary() const
{
    if (!m_shown)
        return QStringLiteral(
            "Aucune carte pour l'instant : « 🕸 Générer la carte » la dessine.");
    const auto fresh = std::count_if(m_map.nodes.cbegin(), m_map.nodes.cend(),
                                     [](const MapNode &node) { return node.is_new; });
    return QStringLiteral("%1 nœuds et %2 liens, dont %3 nouveaux.")
        .arg(m_map.nodes.size())
        .arg(m_map.edges.size())
        .arg(fresh);
}

void PropagationMapView::set_look(const Look &look)
{
    m_look = look;
    m_scene.setBackgroundBrush(look.background);
    for (QGraphicsItem *item : m_scene.items()) {
        if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item))
            text->setBrush(look.text);
    }
    m_scene.update();
}

void PropagationMapView::fit_all()
{
    m_view->fit_all();
}

QStringList PropagationMapView::export_image(const QDateTime &moment)
{
    if (!private_files::make_folder(m_export_dir))
        throw ExportError(QStringLiteral("Impossible de créer le dossier d'export : %1")
                              .arg(QDir::toNativeSeparators(m_export_dir))
                              .toStdString());
    const QString stem = QDir(m_export_dir)
                             .filePath(QStringLiteral("carte_")
                                       + moment.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    const QRectF source = m_scene.sceneRect();
    // Pictures are printed and mailed: they keep a light background.
    set_look(PICTURE_LOOK);
    const auto screen_again = qScopeGuard([this] { set_look(SCREEN_LOOK); });

    const qreal scale
        = std::min({MAX_PNG_SCALE, MAX_PNG_SIDE / source.width(), MAX_PNG_SIDE / source.height(),
                    std::sqrt(MAX_PNG_PIXELS / (source.width() * source.height()))});
    QImage image((source.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(PICTURE_LOOK.background);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        m_scene.render(&painter, QRectF(image.rect()), source, Qt::IgnoreAspectRatio);
    }
    const QString png_path = stem + QStringLiteral(".png");
    QSaveFile png(png_path);
    commit_or_throw(png, image.save(&open_or_throw(png), "PNG"));

    const QString svg_path = stem + QStringLiteral(".svg");
    QSaveFile svg(svg_path);
    open_or_throw(svg);
    {
        QSvgGenerator generator;
        generator.setOutputDevice(&svg);
        generator.setSize(source.size().toSize());
        generator.setViewBox(QRectF(QPointF(0, 0), source.size()));
        generator.setTitle(QStringLiteral("Carte de propagation"));
        QPainter painter(&generator);
        m_scene.render(&painter, QRectF(QPointF(0, 0), source.size()), source,
                       Qt::IgnoreAspectRatio);
    }
    commit_or_throw(svg, true);
    return {png_path, svg_path};
}

void PropagationMapView::export_from_button()
{
    QStringList paths;
    try {
        paths = export_image();
    } catch (const std::exception &error) {
        Q_EMIT export_failed(QString::fromUtf8(error.what()));
        return;
    }
    Q_EMIT image_exported(paths);
}
