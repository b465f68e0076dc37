-- A company's own row is followed by its members' applications (its verification, its switches),
-- as they read it: the realtime feed carries its changes under the table's read policy.
SELECT realtime.publish('public.companies');
