-- The currency a company keeps its books in, as an ISO code; the screens read it through the
-- signed-in user's profile and take "EUR" while none is set.
ALTER TABLE public.companies ADD COLUMN IF NOT EXISTS currency text;
