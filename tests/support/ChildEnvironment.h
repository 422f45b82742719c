#pragma once
// The environment for a child that a test starts from its own program: this
// process's variables plus the one that tells the child what to do.

#include <string>
#include <vector>

#include <unistd.h> // environ


class ChildEnvironment
{
public:
    ChildEnvironment(const std::string& name, const std::string& value)
    {
        for (char** e = environ; *e; ++e)
            m_variables.emplace_back(*e);
        m_variables.push_back(name + "=" + value);
        for (std::string& variable : m_variables)
            m_pointers.push_back(variable.data());
        m_pointers.push_back(nullptr);
    }
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    // For posix_spawn: valid while this object lives.
    char* const* envp() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_variables;
    std::vector<char*> m_pointers;
};
