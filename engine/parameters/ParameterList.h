/*
 * Declares the range builders and the ParameterList base that owns every descriptor of an engine.
 * A concrete list passes its parameter count to the constructor, then calls the protected add
 * methods with ids below that count; each id fills one slot of parametersById. Subclasses also
 * supply the global id list and may supply randomise exclusions.
 */
#pragma once

#include "engine/parameters/Parameter.h"
#include "engine/parameters/ParameterCurves.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

using FlagList = std::initializer_list<int>;

ParameterRange makeNumericRange (float minimum, float maximum, int kind, FlagList flags = {}, float scale = 1.0f);
ParameterRange makeChoiceRange (std::vector<float> choiceValues, FlagList flags = {}, IndexTextFunction indexText = nullptr);
// With sort true the pairs are ordered by ratio before indices are assigned, which changes what
// each index and the default index refer to.
SyncRateRange makeSyncRateRange (std::vector<RatePair> ratePairs, bool sort, FlagList flags = {});
ParameterRange makeDestinationRange (ModulationDestinationList* list);
ParameterRange withCurve (ParameterRange range, ParameterCurves::Pair curve);

// The descriptors of one engine, indexed by id. Built once by a concrete list's constructor
// and never changed afterwards.
class ParameterList
{
public:
    explicit ParameterList (int parameterCount);
    virtual ~ParameterList() = default;

    // Copying is deleted because the list owns its descriptors through unique_ptr.
    ParameterList (const ParameterList&) = delete;
    ParameterList& operator= (const ParameterList&) = delete;

    virtual std::vector<std::int64_t> getGlobalParameterIds() const = 0;
    // Defaults to no exclusions.
    virtual std::vector<std::int64_t> getRandomiseExclusions() const { return {}; }

    int size() const noexcept { return (int) parametersById.size(); }

    // Null for an id outside the list or for a display-only descriptor.
    Parameter* getParameter (int id) const noexcept;
    ParameterBase* getDescriptor (int id) const noexcept;
    // Null when no host parameter has that identifier.
    Parameter* findHostParameter (const std::string& identifier) const noexcept;

    std::uint64_t rampLength = 0;
    // Owning table: slot i holds the descriptor with id i, or null.
    std::vector<std::unique_ptr<ParameterBase>> parametersById;
    // Non-owning pointers into parametersById, in registration order; display-only descriptors are
    // absent.
    std::vector<Parameter*> hostParameters;

protected:
    Parameter& addParameter (int id, const std::string& name, float minimum, float maximum, float defaultValue,
                             int kind, FlagList flags = {}, float scale = 1.0f);
    Parameter& addRangedParameter (int id, const std::string& name, const ParameterRange& range, float defaultValue,
                                   int displaySize = 0);
    SyncRateParameter& addSyncRateParameter (int id, const std::string& name, const SyncRateRange& range,
                                             RatePair defaultPair, int displaySize = 0);
    ParameterUI& addUIParameter (int id, const std::string& name, int displaySize);

private:
    void registerParameter (std::unique_ptr<Parameter> parameter);
    void store (std::unique_ptr<ParameterBase> descriptor);
};
