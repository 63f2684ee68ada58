/*
 * Describes the regions of the structure and answers which points they cover. Construction
 * registers the keys; after the input has been read, setup() turns the names of materials,
 * impurities and contacts into indices. The indices of the contacts and impurities must therefore
 * be assigned before setup() runs. For geometry, contains() finds the repeated copy that holds a
 * point, and its image is then passed to profilePoint(), which picks the coordinates at which a
 * profile is evaluated.
 */
#include "input/structure_in.hpp"

#include <ostream>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/contacts_in.hpp"
#include "input/impurities_in.hpp"
#include "input/material_types.hpp"
#include "input/region_profiles.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

// The values are bits that profilePoint() tests: 1 doping, 2 alloys, 4 generation. "both" is 1 + 2
// = 3 and so leaves generation out.
const KeywordMap<int>& profileShiftTable() {
    static const KeywordMap<int> table{
        {"none", 0}, {"doping", 1}, {"alloys", 2}, {"both", 3}, {"generation", 4}};
    return table;
}

// The ten material-type keys of a region share its one material-type pointer: the first key met creates the
// group of its kind, a later one links that same group again, which only warns.
template <class Kind> class MaterialTypeLink : public GroupLink {
  public:
    // Keeps a reference to the region's pointer, not a copy, so that all links of one region see
    // the group that any of them has made. The region must outlive its links.
    MaterialTypeLink(std::string name, std::unique_ptr<RegionG::MaterialTypeG>& target)
        : GroupLink(std::move(name)), target_(target) {}

    void link(const InputTree& parsed) override {
        if (!target_) {
            target_ = std::make_unique<Kind>();
            created_ = true;
        }
        // Runs for a later key as well, on the group of the first kind: with "binary" first and
        // "ternary_linear" second, the group stays the one made for "binary".
        target_->link(parsed);
    }
    // Only the link that made the group hands it on, so that it is prepared and released once.
    void apply(const std::function<void(Group&)>& operation) override {
        if (created_ && target_) operation(*target_);
    }
    void clear() override {}

  private:
    std::unique_ptr<RegionG::MaterialTypeG>& target_;
    bool created_ = false;
};

} // namespace

RegionG::ContactG::ContactG() {
    addString("name", name);
    addGroup("remove", remove);
}

void RegionG::ContactG::initIndex(const ContactsIn& contacts) {
    // A contact marked for removal needs no name, and its contactNumber is left as it was.
    if (remove.isLinked()) return;
    for (const std::unique_ptr<ContactIn>& c : contacts.contacts)
        if (c->getName() == name) {
            contactNumber = c->index;
            // The contact also records where it was named. This works although contacts is const,
            // because constness does not extend through a unique_ptr to the object it owns.
            c->namedAt.push_back(groupLocation());
            return;
        }
    fatalError("ERROR: Unknown contact '" + name + "' (RegionG::ContactG::initIndex)\nThe region's " +
               itemLocation("name", name) + " names no contact of the section 'contacts'.");
}

RegionG::RepeatG::RepeatG() {
    addReal("shift", shift, Units::nm).setDefault(0.0);
    addInteger("num", num).setDefault(1);
    // The default 3 makes doping and alloy profiles repeat with each copy, while generation uses
    // the unshifted point.
    addEnum("shift_profile", shift_profile, profileShiftTable()).setDefault(3);
}

RegionG::RegionG() {
    addGroup("contact", contact);
    addGroup("doping", doping);
    addGroup("generation", generation);
    // All these links share materialType, so a region ends up with one material group at most,
    // whichever keys are given.
    addLink(std::make_unique<MaterialTypeLink<MaterialTypeG>>("binary", materialType));
    addLink(std::make_unique<MaterialTypeLink<TernaryConstantG>>("ternary_constant", materialType));
    addLink(std::make_unique<MaterialTypeLink<TernaryLinearG>>("ternary_linear", materialType));
    addLink(std::make_unique<MaterialTypeLink<TernaryPyramidG>>("ternary_pyramid", materialType));
    addLink(std::make_unique<MaterialTypeLink<TernaryTrumpetG>>("ternary_trumpet", materialType));
    addLink(std::make_unique<MaterialTypeLink<QuaternaryConstantG>>("quaternary_constant", materialType));
    addLink(std::make_unique<MaterialTypeLink<QuaternaryLinearG>>("quaternary_linear", materialType));
    addLink(std::make_unique<MaterialTypeLink<QuaternaryPyramidG>>("quaternary_pyramid", materialType));
    addLink(std::make_unique<MaterialTypeLink<QuaternaryTrumpetG>>("quaternary_trumpet", materialType));
    addLink(std::make_unique<MaterialTypeLink<QuinternaryConstantG>>("quinternary_constant", materialType));
    // Every shape key fills the one list shapes, so contains() needs no knowledge of the kinds.
    // Two keys may stand for one class, as "trapezoid" and "obelisk" do.
    addGroupList<EverywhereG, ShapeG>("everywhere", shapes);
    addGroupList<LineG, ShapeG>("line", shapes);
    addGroupList<RectangleG, ShapeG>("rectangle", shapes);
    addGroupList<CuboidG, ShapeG>("cuboid", shapes);
    addGroupList<ObeliskG, ShapeG>("trapezoid", shapes);
    addGroupList<ObeliskG, ShapeG>("obelisk", shapes);
    addGroupList<HexagonObeliskG, ShapeG>("hexagon_obelisk", shapes);
    addGroupList<SemiellipsoidG, ShapeG>("semiellipse", shapes);
    addGroupList<SemiellipsoidG, ShapeG>("semiellipsoid", shapes);
    addGroupList<ConeG, ShapeG>("cone", shapes);
    addGroup("repeat_x", repeat[0]);
    addGroup("repeat_y", repeat[1]);
    addGroup("repeat_z", repeat[2]);
}

RegionG::~RegionG() = default;

void RegionG::setup(const MaterialList& materials, const ImpuritiesIn& impurities,
                    const ContactsIn& contacts) {
    // A region may come without a material, and the pointer is then null. Otherwise the indices
    // are resolved before the material is checked.
    if (materialType) {
        materialType->initIndex(materials);
        materialType->checkMaterial(materials);
    }
    if (contact.isLinked()) contact.initIndex(contacts);
    doping.initIndex(impurities);
}

// Moves the point back instead of moving the shapes. With x-shift 10, num 3 and a line from 0 to
// 5, x = 22 is tried as 22, 12 and 2; the last lies inside and becomes image[0]. Where copies
// overlap, the lowest i wins, then j, then k. With a num of 0 or less no copy is tried. On false,
// image is not written.
bool RegionG::contains(const Point3& p, Point3& image) const {
    for (int i = 0; i < repeat[0].num; ++i)
        for (int j = 0; j < repeat[1].num; ++j)
            for (int k = 0; k < repeat[2].num; ++k) {
                const Point3 q{p[0] - i * repeat[0].shift, p[1] - j * repeat[1].shift,
                               p[2] - k * repeat[2].shift};
                for (const std::unique_ptr<ShapeG>& shape : shapes)
                    if (shape->contains(q)) {
                        image = q;
                        return true;
                    }
            }
    return false;
}

// Each axis decides for itself. For the alloy bit 2, an axis with profile 3 takes the image and so
// repeats the profile in each copy, while one with profile 1 takes the real coordinate and lets it
// run on. image must come from a contains() call that returned true.
Point3 RegionG::profilePoint(int bit, const Point3& p, const Point3& image) const {
    Point3 r{};
    for (std::size_t a = 0; a < 3; ++a)
        r[a] = (repeat[a].shift_profile & bit) ? image[a] : p[a];
    return r;
}

StructureIn::StructureIn() {
    addGroupList<RegionG>("region", regions);
    addGroup("output_region_index", output_region_index);
    addGroup("output_material_index", output_material_index);
    addGroup("output_contact_index", output_contact_index);
    addGroup("output_alloy_composition", output_alloy_composition);
    addGroup("output_impurities", output_impurities);
}

StructureIn::~StructureIn() = default;

void StructureIn::setup(const MaterialList& materials, const ImpuritiesIn& impurities,
                        const ContactsIn& contacts) {
    // Pairs each list of species with the vector that receives its indices, so that one loop
    // serves all three. The indices are appended, so a second call of setup() would enter them
    // twice.
    const std::pair<const std::vector<std::unique_ptr<ImpurityTypeIn>>*, std::vector<int>*> lists[] = {
        {&impurities.donors, &donorNumbers},
        {&impurities.acceptors, &acceptorNumbers},
        {&impurities.charges, &chargeNumbers}};
    for (const auto& [species, numbers] : lists)
        for (const std::unique_ptr<ImpurityTypeIn>& s : *species)
            numbers->push_back(s->index);
    // A failed name lookup in a region ends the program, so the regions after it are not set up.
    for (const std::unique_ptr<RegionG>& region : regions)
        region->setup(materials, impurities, contacts);
}

void StructureIn::print() const {
    std::ostream& os = out::stream();
    os << "-----------" << std::endl << " Structure " << std::endl << "-----------" << std::endl;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const RegionG& region = *regions[i];
        os << "Region " << i << std::endl;
        os << "Number of shapes " << region.shapes.size() << std::endl;
        const char* axes[] = {"x", "y", "z"};
        // The shift is stored in internal units and divided by nm here, which gives back the
        // number from the input.
        for (std::size_t a = 0; a < 3; ++a)
            os << "delta_" << axes[a] << " = " << region.repeat[a].shift / Units::nm << " n" << axes[a]
               << " = " << region.repeat[a].num << std::endl;
    }
}

} // namespace semquill
