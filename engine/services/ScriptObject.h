#pragma once

namespace bk {

/// Base of every engine object that scripts can see (script threads, actors and objects, rooms,
/// lights, sounds). Its one field is the integer id that the object's script table carries in its
/// slot "_id"; the subclass takes the id from `bk::EntityManager` when it is built, and the id never
/// changes afterwards.
class ScriptObject
{
public:
    virtual ~ScriptObject();

    int getId() const { return m_id; }

protected:
    explicit ScriptObject(int id) : m_id(id) {}
    ScriptObject(const ScriptObject&) = default;
    ScriptObject& operator=(const ScriptObject&) = default;

private:
    int m_id;
};

} // namespace bk
